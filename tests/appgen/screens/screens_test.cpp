// Golden tests of the eleven stored screens. Each block is compared cell for cell with a
// screen built here from the layout tables (rule rows, title and help rows, frames and tabs,
// question texts with their colours, answer strips); the emblem is checked on its own and then
// taken as drawn. A second, independent table of answer fields checks that every strip sits
// where its field's input strip will be. Failures print the rows as text and colour maps.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "appgen/screens/screens.h"
#include "platform/headless/headless_host.h"
#include "screen_text.h"

namespace {

using screentest::Colour;
using screentest::kBlank;
using screentest::kColumns;
using screentest::kRowBytes;
using screentest::kScreenRows;

// Colour() packs the background into the high four bits and the foreground into the low four, so
// this is 0x07, while white on blue, Colour(15, 1), is 0x1F. The layout tables and the field tests
// share these attributes, so a change here shifts what several tests expect.
constexpr std::uint8_t kBlankOnBlack = Colour(7, 0);
constexpr std::uint8_t kFrame = Colour(8, 0);
constexpr std::uint8_t kShade = Colour(1, 0);
constexpr std::uint8_t kTitleField = Colour(15, 1);
constexpr std::uint8_t kHelpText = Colour(11, 1);
constexpr std::uint8_t kTabTitle = Colour(9, 1);
constexpr std::uint8_t kStrip = Colour(7, 1);
constexpr std::uint8_t kQuestion = Colour(3, 0);
constexpr std::uint8_t kEmphasis = Colour(11, 0);
// A background number as Background() returns it, not a full attribute byte. Title, help, tab and
// strip cells all share it, which is why tests that look for blue must limit the rows they scan.
constexpr int kBlue = 1;

// This text is 32 characters long, so from column 4 it ends at column 35, directly before the
// credit at 36. A longer title would be partly overwritten, because TitleRow puts the credit
// afterwards.
constexpr std::string_view kProgramTitle = "Tavik Application Generator v.30";
constexpr std::string_view kEditHelp =
    "Use Left/Right Arrows, Enter, Backspace, and Spacebar to Navigate";
constexpr std::string_view kMenuHelp = "Use Up/Down/Left/Right Arrow Keys, and Enter to Select";
constexpr std::string_view kExitHelp = "Press any character on your keyboard to exit.";

// The emblem takes columns left to left + 14 and screen rows 6 to 15. The row is the same in each
// place it appears; only the left column changes.
constexpr int kEmblemWidth = 15;
constexpr int kEmblemHeight = 10;
constexpr int kEmblemTopRow = 6;

const std::uint8_t* BlockRow(const pc::ScreenBlock& block, int firstRow, int screenRow) {
    // Blocks store only their own rows, so the screen row is first made relative to the block: row
    // 13 of a block that starts at row 4 is at byte 9 * 160 = 1440. Nothing checks the range; the
    // caller must pass a row the block really has.
    return block.cells + (screenRow - firstRow) * kRowBytes;
}

// The expected 80x25 screen; only the rows of the block under test are compared.
struct Canvas {
    // Row by row, two bytes a cell, character first and attribute second: 25 * 160 = 4000 bytes.
    // This matches the layout the blocks are read with, so the same offsets work on both sides.
    std::array<std::uint8_t, kScreenRows * kRowBytes> cells{};

    // Starts from grey-on-black blanks, so cells no table mentions are still compared and stray
    // content in a block is reported. Column 79 and the empty rows 3 and 18 get their expected
    // value from here alone.
    Canvas() {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = kBlank;
            cells[i + 1] = kBlankOnBlack;
        }
    }
    // Advances one cell for each converted byte, not for each UTF-8 byte: "┌─┤" is nine bytes of
    // source text but fills three cells. Later calls overwrite earlier ones, and the drawing
    // functions rely on that.
    void Put(int row, int column, std::string_view utf8, std::uint8_t colour) {
        for (const std::uint8_t byte : screentest::ToCp437(utf8)) {
            // A fatal assertion leaves only this function, so the caller goes on drawing; the test
            // is still marked as failed. It also stops text from wrapping silently into the next
            // row. The row itself is not checked.
            ASSERT_LT(column, kColumns) << "table text runs off row " << row;
            // Row 6, column 3 gives byte 6 * 160 + 3 * 2 = 966 for the character, and 967 for the
            // colour.
            cells[static_cast<std::size_t>(row * kRowBytes + column * 2)] = byte;
            cells[static_cast<std::size_t>(row * kRowBytes + column * 2 + 1)] = colour;
            ++column;
        }
    }
    // Both ends are included, and the text should be a single glyph, since each step moves only
    // one column.
    void Repeat(int row, int first, int last, std::string_view utf8, std::uint8_t colour) {
        for (int column = first; column <= last; ++column) Put(row, column, utf8, colour);
    }
};

std::string Padded(std::string_view text, std::size_t width) {
    std::string padded(text);
    // Taking the larger of the two sizes means text longer than the width is kept whole rather
    // than cut, so an overlong entry shows up as a mismatch instead of being hidden.
    padded.resize(std::max(width, text.size()), ' ');
    return padded;
}

void RuleRow(Canvas& canvas, int row) {
    // Stops at 78 because column 79 stays blank on black in every block, a rule that has its own
    // test below.
    canvas.Repeat(row, 0, 78, "─", kFrame);
}

void TitleRow(Canvas& canvas, int row) {
    canvas.Put(row, 0, "░▒▓█", kShade);
    canvas.Put(row, 4, kProgramTitle, kTitleField);
    // The credit is padded to 40 cells, columns 36 to 75, so that the blue field reaches the
    // closing shades at column 76 whatever the length of the credit.
    canvas.Put(row, 36, Padded(appgen::kAuthorCredit, 40), kTitleField);
    canvas.Put(row, 76, "▓▒░", kShade);
}

void HelpRow(Canvas& canvas, int row, std::string_view help) {
    canvas.Put(row, 0, "░▒▓", kShade);
    // The left side has three shade glyphs where the title row has four, so one blue blank fills
    // column 3 and the text still starts at column 4. The padded text then runs through column 75.
    canvas.Put(row, 3, " ", kHelpText);
    canvas.Put(row, 4, Padded(help, 72), kHelpText);
    canvas.Put(row, 76, "▓▒░", kShade);
}

// A box over rows 4-17 from column left to right; divider: a column split by "┬", "│", "┴".
void Box(Canvas& canvas, int left, int right, std::string_view title, int divider = -1) {
    constexpr int top = 4;
    constexpr int bottom = 17;
    // The whole edge is drawn first and the corners, tab and divider then replace parts of it.
    // Drawing the edge later would wipe them out.
    canvas.Repeat(top, left, right, "─", kFrame);
    canvas.Put(top, left, "┌─┤", kFrame);
    canvas.Put(top, left + 3, " ", kTabTitle);
    // The tab has a fixed width whatever the title: a blank at left + 3, the title padded to 23
    // cells up to left + 26, and the closing "├" at left + 27. For the right-hand box at column 40
    // that is columns 40 to 67.
    canvas.Put(top, left + 4, Padded(title, 23), kTabTitle);
    canvas.Put(top, left + 27, "├", kFrame);
    canvas.Put(top, right, "┐", kFrame);
    canvas.Repeat(bottom, left, right, "─", kFrame);
    canvas.Put(bottom, left, "└", kFrame);
    canvas.Put(bottom, right, "┘", kFrame);
    for (int row = top + 1; row < bottom; ++row) {
        canvas.Put(row, left, "│", kFrame);
        canvas.Put(row, right, "│", kFrame);
        if (divider >= 0) canvas.Put(row, divider, "│", kFrame);
    }
    // The joints come after both edges so that they replace the "─" already there. The default of
    // -1 means no divider, which is why the tests use >= 0.
    if (divider >= 0) {
        canvas.Put(top, divider, "┬", kFrame);
        canvas.Put(bottom, divider, "┴", kFrame);
    }
}

// Row and column are 0-based screen positions, also for blocks that start lower down; BlockRow
// converts them when cells are compared.
struct Line {
    int row;
    int column;
    std::string_view text;
};

// Columns first to last, both included, so the width is last - first + 1.
struct Span {
    int row;
    int first;
    int last;
};

// TwoBoxes draws columns 0-38 and 40-78 with a blank column 39 between them; Divided is one box
// split by a line at column 39; Wide is one undivided box. None is for a block that has no part of
// a box.
enum class Frame { None, TwoBoxes, Divided, Wide };

// One row of the golden table. The spans and the block pointer only refer to objects with static
// storage, so a case must not be built from temporary arrays. Rows are screen rows, and firstRow
// with rowCount decides which shared rows Expected() draws.
struct BlockCase {
    std::string_view name;
    const pc::ScreenBlock* block;
    int firstRow;
    int rowCount;
    Frame frame;
    std::string_view title;
    std::string_view rightTitle;
    std::span<const Line> questions; // 3 on 0
    std::span<const Line> labels;    // letters and digits 3 on 0, ":", "." and "/" 8 on 0
    std::span<const Line> emphasis;  // 11 on 0, over words of the questions
    std::span<const Span> strips;
    std::span<const int> emblemColumns;
    std::string_view help; // the help text of row 20, if the block has that row
};

// ---- the layout tables ----

constexpr Line kBaseLabels[] = {
    {6, 3, "Alias:"},     {7, 3, "Real Name:"}, {8, 3, "D.O.B."},     {9, 3, "Phone:"},
    {10, 3, "Address:"},  {11, 3, "City/St:"},  {12, 3, "Zip Code:"}, {13, 3, "Groups:"},
    {14, 3, "User Ref:"}, {15, 3, "BBS Ref:"},  {6, 43, "ANSI:"},     {7, 43, "CRT:"},
    {8, 43, "S3M:"},      {9, 43, "669:"},      {10, 43, "OOP:"},     {11, 43, "VCPI:"},
    {12, 43, "DPMI:"},    {13, 43, "v86:"},     {14, 43, "USR:"},     {15, 43, "VGA:"},
};
// Strips are listed separately from the labels and also from the answer fields further down.
// Moving a field means changing both tables, which is what makes the FieldStrips tests an
// independent check.
constexpr Span kBaseStrips[] = {
    {6, 14, 35},  {7, 14, 35},  {8, 14, 23},  {9, 14, 27},  {10, 14, 35},
    {11, 14, 35}, {12, 14, 20}, {13, 14, 35}, {14, 14, 35}, {15, 14, 35},
    {6, 49, 75},  {7, 49, 75},  {8, 49, 75},  {9, 49, 75},  {10, 49, 75},
    {11, 49, 75}, {12, 49, 75}, {13, 49, 75}, {14, 49, 75}, {15, 49, 75},
};

constexpr Line kFileNameLabels[] = {{6, 3, "Application Filename:"}};
// The longest line, on row 12, has 57 characters and ends at column 59, right before the emblem at
// column 60. PutEmblem runs after the texts, so one more character would be overwritten in the
// expected screen.
constexpr Line kFileNameTexts[] = {
    {8, 3, "The filename should be meaningful with your name/alias."},
    {9, 3, "File should be entered in a filename.ext format."},
    {11, 3, "Once you fill out an application via the main menu, you"},
    {12, 3, "may not access that application again during this session"},
    {13, 3, "of the application generator."},
    {15, 3, "The rest of the application should be self-explanitory."},
};
// Emphasis repeats words of the question text at their own columns: "filename.ext" is 28
// characters into the line that starts at column 3, hence 31. Rewording a line means recounting
// these columns.
constexpr Line kFileNameEmphasis[] = {{9, 31, "filename.ext"}, {12, 7, "not"}};
constexpr Span kFileNameStrips[] = {{6, 25, 38}};

constexpr Line kAnsiTexts[] = {
    {6, 3, "What drawing utility do you use?"},
    {9, 3, "How long does it take you to draw"},
    {10, 3, "a single picture?"},
    {12, 3, "What style do you draw in?"},
    {15, 3, "Can you do animation?"},
    {6, 42, "What resolution do you mostly draw"},
    {7, 42, "in? (80x100, etc..)"},
    {9, 42, "Do you copy off paper, or do you"},
    {10, 42, "create everything from your head?"},
    {13, 42, "Write any other information about"},
    {14, 42, "yourself on the lines below."},
};
// The first strip ends at column 30, one cell short of what its field gives; the matching entry in
// kAnsiFields carries -1 for that.
constexpr Span kAnsiStrips[] = {{7, 5, 30},  {7, 63, 70},  {10, 22, 33}, {11, 44, 70},
                                {13, 5, 30}, {15, 26, 30}, {15, 44, 70}, {16, 44, 70}};

constexpr Line kVgaTexts[] = {
    {6, 3, "What drawing utility do you use?"},
    {9, 3, "How long does it take you to draw"},
    {10, 3, "a single picture?"},
    {12, 3, "What style do you draw in?"},
    {15, 3, "Can you do animation?"},
    {6, 42, "What resolution do you mostly draw"},
    {7, 42, "in? (320x200,etc..)"},
    {9, 42, "Do you copy off paper, or do you"},
    {10, 42, "create everything from your head?"},
    {13, 42, "Write any other information about"},
    {14, 42, "yourself on the lines below."},
};
// Same as the ansi strips except for the one at row 7, column 63, which is a cell wider because
// its field holds 7 characters instead of 6.
constexpr Span kVgaStrips[] = {{7, 5, 30},  {7, 63, 71},  {10, 22, 33}, {11, 44, 70},
                               {13, 5, 30}, {15, 26, 30}, {15, 44, 70}, {16, 44, 70}};

constexpr Line kCoderTexts[] = {
    {6, 3, "In what languages are you fluent?"},
    {9, 3, "What do you program? (Sound,Demo,"},
    {10, 3, "Loaders,Other)?"},
    {12, 3, "Have you ever programmed in 386"},
    {13, 3, "protected mode, or VCPI?"},
    {15, 3, "What is the usual size of your"},
    {16, 3, "programs?"},
    {6, 42, "What are the following interrupts?"},
    {7, 42, "10h"},
    {8, 42, "33h"},
    {10, 42, "Have you ever coded any of these?"},
    {11, 42, "DPMI"},
    {12, 42, "ModeX"},
    {13, 42, "Music"},
    {14, 42, "TSR's"},
    {15, 42, "SVGA"},
};
// Row 13 holds a strip in each half of the box, as row 7 does; the order of entries does not
// matter because no two strips overlap.
constexpr Span kCoderStrips[] = {{7, 5, 31},   {7, 47, 68},  {8, 47, 68},  {10, 20, 36},
                                 {11, 49, 70}, {12, 49, 70}, {13, 29, 33}, {13, 49, 70},
                                 {14, 49, 70}, {15, 49, 70}, {16, 14, 35}};

constexpr Line kCourierTexts[] = {
    {6, 3, "What is your modem speed/type?"},
    {9, 3, "What national nets do you have"},
    {10, 3, "access to?"},
    {12, 3, "Do you have InterNet access?"},
    {14, 3, "What is the best BBS you are on?"},
    {15, 28, "AC:"},
    {6, 42, "Do you call LD often?"},
    {8, 42, "How often will you courier Tavik"},
    {9, 42, "files?"},
    {11, 42, "Do you use your own money?"},
    {13, 42, "Write any other information below."},
};
// The strip on row 6 ends at column 70, one cell beyond what its field gives; kCourierFields
// records this as +1.
constexpr Span kCourierStrips[] = {{6, 65, 70},  {7, 5, 31},   {9, 50, 71},  {10, 15, 36},
                                   {11, 70, 74}, {12, 32, 36}, {14, 44, 70}, {15, 5, 26},
                                   {15, 32, 36}, {15, 44, 70}};

constexpr Line kDistSiteTexts[] = {
    {6, 3, "Answer the info about your board."},
    {7, 3, "Name"},
    {8, 3, "Phone"},
    {9, 3, "Nets"},
    {10, 3, "Software"},
    {12, 3, "Will you give leech/relaxed levels"},
    {13, 3, "to Tavik members?"},
    {15, 3, "Is your BBS hooked up to Internet?"},
    {6, 42, "Will you supply a courier to get"},
    {7, 42, "the newest releases off of the"},
    {8, 42, "Tavik WHQ?"},
    {10, 42, "How many years has you board been"},
    {11, 42, "operating?"},
    {13, 42, "Write any other information below."},
};
constexpr Span kDistSiteStrips[] = {{7, 12, 36},  {8, 12, 25},  {8, 54, 75},  {9, 12, 36},
                                    {10, 12, 36}, {11, 54, 75}, {13, 22, 26}, {14, 44, 70},
                                    {15, 44, 70}, {16, 5, 31},  {16, 44, 70}};

constexpr Line kMusicianTexts[] = {
    {6, 3, "What util do you use to compose?"},
    {9, 3, "What format do you usually create?"},
    {10, 3, "(MOD,669,etc)"},
    {12, 3, "How long does it usually take you"},
    {13, 3, "to create 1 music piece?"},
    {16, 3, "Self-rating (1-10)"},
    {6, 43, "Do you create your own samples,"},
    {7, 43, "or do you use samples from other"},
    {8, 43, "music pieces?"},
    {10, 43, "What instruments do you play in"},
    {11, 43, "everyday life?"},
    {14, 43, "What kind of music do you create?"},
    {15, 43, "(Techno,Blues,etc)"},
};
constexpr Span kMusicianStrips[] = {{7, 5, 31},  {8, 58, 74},  {10, 18, 34}, {12, 45, 71},
                                    {14, 5, 31}, {15, 63, 74}, {16, 23, 26}};

constexpr Line kFinalTexts[] = {
    {6, 3, "Take your application, and zip it up into a package."},
    {7, 3, "This package should be named accordingly to your"},
    {8, 3, "application, and your alias.  Also in this package,"},
    {9, 3, "include 10 samples of your absolute best products."},
    {10, 3, "All materials included in the package should be"},
    {11, 3, "your originals.  After this zip package is prepared,"},
    {12, 3, "upload it to Hollow Lantern Node (Tavik WHQ.)"},
    {13, 3, "The phone number is (507)555-0142.  Please logon as"},
    {14, 3, "a new user, and apply with real information.  Tavik"},
    {15, 3, "will get back to you as soon as possible."},
};
// The three groups of the phone number are separate entries so that the brackets and the hyphen
// between them keep the question colour. FinalPagePhoneNumberHasTheDialledForm checks exactly
// that.
constexpr Line kFinalEmphasis[] = {
    {9, 11, "10"},    {12, 16, "Hollow Lantern Node"}, {13, 24, "507"}, {13, 28, "555"},
    {13, 32, "0142"},
};

// Column 60 puts the emblem on columns 60 to 74, inside the right edge of the frame at 78.
constexpr int kEmblemAtSide[] = {60};
constexpr int kEmblemsOfMenu[] = {4, 60};

// clang-format off
const BlockCase kBlocks[] = {
    // name, block, first row, rows, frame, title, right title,
    // questions, labels, emphasis, strips, emblem columns, help text
    {"baseScreen", &appgen::baseScreen, 0, 22, Frame::TwoBoxes, "General Questions",
     "General Definitions", {}, kBaseLabels, {}, kBaseStrips, {}, kEditHelp},
    {"fileNameBlock", &appgen::fileNameBlock, 4, 14, Frame::Wide, "Application Info", "",
     kFileNameTexts, kFileNameLabels, kFileNameEmphasis, kFileNameStrips, kEmblemAtSide, ""},
    {"ansiBlock", &appgen::ansiBlock, 4, 14, Frame::Divided, "Ansi Artist Questions", "",
     kAnsiTexts, {}, {}, kAnsiStrips, {}, ""},
    {"vgaBlock", &appgen::vgaBlock, 4, 14, Frame::Divided, "VGA Artist Questions", "",
     kVgaTexts, {}, {}, kVgaStrips, {}, ""},
    {"coderBlock", &appgen::coderBlock, 4, 14, Frame::Divided, "Coder App Questions", "",
     kCoderTexts, {}, {}, kCoderStrips, {}, ""},
    {"courierBlock", &appgen::courierBlock, 4, 14, Frame::Divided, "Courier Questions", "",
     kCourierTexts, {}, {}, kCourierStrips, {}, ""},
    {"distSiteBlock", &appgen::distSiteBlock, 4, 14, Frame::Divided, "Dist Site Questions", "",
     kDistSiteTexts, {}, {}, kDistSiteStrips, {}, ""},
    {"musicianBlock", &appgen::musicianBlock, 4, 14, Frame::Divided, "Musician Questions", "",
     kMusicianTexts, {}, {}, kMusicianStrips, {}, ""},
    {"menuScreen", &appgen::menuScreen, 0, 22, Frame::Wide, "Main Menu", "",
     {}, {}, {}, {}, kEmblemsOfMenu, kMenuHelp},
    {"editHelpRow", &appgen::editHelpRow, 20, 1, Frame::None, "", "",
     {}, {}, {}, {}, {}, kEditHelp},
    {"finalInfoBlock", &appgen::finalInfoBlock, 4, 18, Frame::Wide, "Final Information", "",
     kFinalTexts, {}, kFinalEmphasis, {}, kEmblemAtSide, kExitHelp},
};
// clang-format on

// The emblem as drawn: the left one of menuScreen (its glyphs and colours are tested below).
void PutEmblem(Canvas& canvas, int left) {
    for (int row = 0; row < kEmblemHeight; ++row) {
        // The source is the block under test itself, so for the left emblem of menuScreen the
        // layout comparison always agrees. The two Emblem tests supply the real check: one on
        // glyphs and colours, the other on the copies being equal.
        const std::uint8_t* source = appgen::menuScreen.cells + (kEmblemTopRow + row) * kRowBytes;
        // Copies 15 cells of two bytes from column 4 of the source row to the wanted column,
        // attributes included.
        std::memcpy(canvas.cells.data() + (kEmblemTopRow + row) * kRowBytes + left * 2,
                    source + 4 * 2, kEmblemWidth * 2);
    }
}

void PutLabel(Canvas& canvas, const Line& label) {
    for (std::size_t i = 0; i < label.text.size(); ++i) {
        const char c = label.text[i];
        // Decided for each character, which is why labels are not written with a single Put: in
        // "City/St:" the slash and the colon come out dark grey and the letters cyan.
        const bool punctuation = c == ':' || c == '.' || c == '/';
        // Indexing the label by byte is the same as by column only while labels are plain ASCII. A
        // multi-byte glyph here would be split into pieces that ToCp437 cannot match.
        canvas.Put(label.row, label.column + static_cast<int>(i), label.text.substr(i, 1),
                   punctuation ? kFrame : kQuestion);
    }
}

// Builds the picture in layers, and the order counts: emphasis must follow the questions it
// recolours, and strips and emblems must follow the frame. Parts outside the block's rows may be
// drawn as well, since only the block's own rows are compared.
Canvas Expected(const BlockCase& c) {
    Canvas canvas;
    const auto covers = [&c](int row) {
        return row >= c.firstRow && row < c.firstRow + c.rowCount;
    };
    // A block that has row 0 is taken to have rows 1 and 2 too, which holds for the two full
    // screens, the only ones that start there.
    if (covers(0)) {
        RuleRow(canvas, 0);
        TitleRow(canvas, 1);
        RuleRow(canvas, 2);
    }
    if (c.frame == Frame::TwoBoxes) {
        Box(canvas, 0, 38, c.title);
        Box(canvas, 40, 78, c.rightTitle);
    } else if (c.frame == Frame::Divided) {
        Box(canvas, 0, 78, c.title, 39);
    } else if (c.frame == Frame::Wide) {
        Box(canvas, 0, 78, c.title);
    }
    for (const Line& line : c.questions) canvas.Put(line.row, line.column, line.text, kQuestion);
    for (const Line& label : c.labels) PutLabel(canvas, label);
    for (const Line& word : c.emphasis) canvas.Put(word.row, word.column, word.text, kEmphasis);
    for (const Span& strip : c.strips) {
        canvas.Put(strip.row, strip.first,
                   std::string(static_cast<std::size_t>(strip.last - strip.first + 1), ' '),
                   kStrip);
    }
    for (const int left : c.emblemColumns) PutEmblem(canvas, left);
    // These rows are tested one at a time because the blocks differ: the full screens and
    // finalInfoBlock have all three, editHelpRow has just row 20, and the section blocks end at
    // row 17.
    if (covers(19)) RuleRow(canvas, 19);
    if (covers(20)) HelpRow(canvas, 20, c.help);
    if (covers(21)) RuleRow(canvas, 21);
    return canvas;
}

// Blanks match on character and background; every other cell on character and attribute.
bool SameCell(const std::uint8_t* expected, const std::uint8_t* actual) {
    if (expected[0] != actual[0]) return false;
    if (actual[1] & 0x80) return false;
    return expected[0] == kBlank
               ? pc::AttributeBackground(expected[1]) == pc::AttributeBackground(actual[1])
               : expected[1] == actual[1];
}

void ExpectRowsMatch(std::string_view name, const pc::ScreenBlock& block, int firstRow,
                     const Canvas& expected) {
    // Uses the block's own row count, so the caller has to confirm it against the table first; a
    // wrong count could lead past the end of the canvas.
    for (int row = firstRow; row < firstRow + block.rowCount; ++row) {
        const std::uint8_t* want = expected.cells.data() + row * kRowBytes;
        const std::uint8_t* got = BlockRow(block, firstRow, row);
        std::string marks;
        bool differs = false;
        for (int column = 0; column < kColumns; ++column) {
            const bool same = SameCell(want + column * 2, got + column * 2);
            marks.push_back(same ? ' ' : '^');
            differs = differs || !same;
        }
        if (differs) {
            // One failure for each differing row, with all its columns marked, rather than one for
            // each cell. The nine spaces are as long as a label such as "06 text |", so each caret
            // stands under its column.
            ADD_FAILURE() << name << ", screen row " << row << "\nexpected:\n"
                          << screentest::RenderRow(want, row) << "actual:\n"
                          << screentest::RenderRow(got, row) << std::string(9, ' ') << marks;
        }
    }
}

TEST(ScreenSet, EveryBlockHasItsRowsAndNeverReachesRow22) {
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.name);
        // Fatal, because the tests that follow read through this pointer and a null one would
        // crash them.
        ASSERT_NE(c.block->cells, nullptr);
        EXPECT_EQ(c.block->rowCount, c.rowCount);
        // Row 21 is the last one a block may fill. finalInfoBlock meets the limit exactly: 4 + 18
        // = 22.
        EXPECT_LE(c.firstRow + c.block->rowCount, 22);
    }
}

TEST(ScreenSet, EveryBlockMatchesItsLayoutCellForCell) {
    for (const BlockCase& c : kBlocks) {
        // Has to stay ahead of ExpectRowsMatch, which trusts the block's count. Being fatal, it
        // also ends the test for the blocks after it.
        ASSERT_EQ(c.block->rowCount, c.rowCount) << c.name;
        ExpectRowsMatch(c.name, *c.block, c.firstRow, Expected(c));
    }
}

TEST(ScreenSet, ColumnSeventyNineIsBlankOnBlackAndNoCellBlinks) {
    for (const BlockCase& c : kBlocks) {
        for (int row = 0; row < c.block->rowCount; ++row) {
            const std::uint8_t* cells = c.block->cells + row * kRowBytes;
            EXPECT_EQ(cells[79 * 2], kBlank) << c.name << " row " << c.firstRow + row;
            EXPECT_EQ(pc::AttributeBackground(cells[79 * 2 + 1]), 0)
                << c.name << " row " << c.firstRow + row;
            for (int column = 0; column < kColumns; ++column) {
                EXPECT_EQ(cells[column * 2 + 1] & 0x80, 0)
                    << c.name << " row " << c.firstRow + row << " column " << column;
            }
        }
    }
}

TEST(ScreenSet, TitleRowCarriesTheCreditInItsFortyCells) {
    const std::string_view credit = appgen::kAuthorCredit;
    // Padded() does not shorten, so a credit of more than 40 characters would run into the closing
    // shades.
    ASSERT_LE(credit.size(), 40u);
    for (const pc::ScreenBlock* block : {&appgen::baseScreen, &appgen::menuScreen}) {
        const std::uint8_t* row = block->cells + 1 * kRowBytes;
        for (int column = 36; column < 76; ++column) {
            const std::size_t i = static_cast<std::size_t>(column - 36);
            const char want = i < credit.size() ? credit[i] : ' ';
            EXPECT_EQ(row[column * 2], static_cast<std::uint8_t>(want)) << "column " << column;
            // Stricter than SameCell: the full attribute is required even on the padding blanks,
            // so all 40 cells must be white on blue.
            EXPECT_EQ(row[column * 2 + 1], kTitleField) << "column " << column;
        }
    }
}

TEST(ScreenSet, FinalPagePhoneNumberHasTheDialledForm) {
    // Screen row 13 is row 9 of the block. The exact digits are left to the layout test; this one
    // fixes the form, the colours and the position.
    const std::uint8_t* row = BlockRow(appgen::finalInfoBlock, 4, 13);
    const auto cell = [row](int column) { return row + column * 2; };
    for (const int column : {23, 27, 31}) {
        EXPECT_EQ(cell(column)[1], kQuestion) << "column " << column;
    }
    EXPECT_EQ(cell(23)[0], '(');
    EXPECT_EQ(cell(27)[0], ')');
    EXPECT_EQ(cell(31)[0], '-');
    for (const Span group : {Span{13, 24, 26}, Span{13, 28, 30}, Span{13, 32, 35}}) {
        for (int column = group.first; column <= group.last; ++column) {
            EXPECT_TRUE(cell(column)[0] >= '0' && cell(column)[0] <= '9') << "column " << column;
            EXPECT_EQ(cell(column)[1], kEmphasis) << "column " << column;
        }
    }
    const std::string_view tail = ".  Please logon as";
    // The tail starts at column 36, right after the last digit at 35, so this also proves that no
    // extra digit follows the number.
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(cell(36 + static_cast<int>(i))[0], static_cast<std::uint8_t>(tail[i]));
    }
}

// ---- the emblem ----

struct EmblemPlace {
    std::string_view block;
    const pc::ScreenBlock* screen;
    int firstRow;
    int left;
};
const EmblemPlace kEmblemPlaces[] = {
    {"menuScreen", &appgen::menuScreen, 0, 4},
    {"menuScreen", &appgen::menuScreen, 0, 60},
    {"fileNameBlock", &appgen::fileNameBlock, 4, 60},
    {"finalInfoBlock", &appgen::finalInfoBlock, 4, 60},
};

const std::uint8_t* EmblemCell(const EmblemPlace& place, int row, int column) {
    // Takes row and column relative to the emblem. Row 0 in fileNameBlock is screen row 6,
    // therefore row 2 of the block, and the column is then moved right by left.
    return BlockRow(*place.screen, place.firstRow, kEmblemTopRow + row) + (place.left + column) * 2;
}

TEST(Emblem, IsTheSameDrawingInItsFourPlaces) {
    // The first place is the one PutEmblem copies from and the one the glyph test inspects, so
    // equality with it extends those checks to the other three.
    const EmblemPlace& reference = kEmblemPlaces[0];
    for (const EmblemPlace& place : kEmblemPlaces) {
        for (int row = 0; row < kEmblemHeight; ++row) {
            // An exact byte comparison: even the foreground under a blank must be the same, which
            // SameCell would let pass.
            EXPECT_EQ(std::memcmp(EmblemCell(place, row, 0), EmblemCell(reference, row, 0),
                                  kEmblemWidth * 2),
                      0)
                << place.block << " at column " << place.left << ", emblem row " << row << "\n"
                << screentest::RenderRow(
                       BlockRow(*place.screen, place.firstRow, kEmblemTopRow + row),
                       kEmblemTopRow + row);
        }
    }
}

// Shades and half blocks only; dark grey "░" around a centre of yellow on brown, yellow on
// black and brown on black, all four present.
TEST(Emblem, UsesOnlyItsGlyphsAndColours) {
    const std::array<std::uint8_t, 6> glyphs{0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF};
    const std::array<std::uint8_t, 3> centre{Colour(14, 6), Colour(14, 0), Colour(6, 0)};
    std::array<int, 3> centreCells{};
    int greyShades = 0;
    for (int row = 0; row < kEmblemHeight; ++row) {
        for (int column = 0; column < kEmblemWidth; ++column) {
            const std::uint8_t* cell = EmblemCell(kEmblemPlaces[0], row, column);
            SCOPED_TRACE("emblem row " + std::to_string(row) + " column " + std::to_string(column));
            if (cell[0] == kBlank) {
                EXPECT_EQ(pc::AttributeBackground(cell[1]), 0);
                continue;
            }
            EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), cell[0]), glyphs.end());
            if (cell[1] == kFrame) {
                EXPECT_EQ(cell[0], 0xB0);
                ++greyShades;
                continue;
            }
            const auto colour = std::find(centre.begin(), centre.end(), cell[1]);
            ASSERT_NE(colour, centre.end());
            ++centreCells[static_cast<std::size_t>(colour - centre.begin())];
        }
    }
    EXPECT_GT(greyShades, 0);
    for (const int count : centreCells) EXPECT_GT(count, 0);
}

// ---- strips against the answer fields ----

// A field at 1-based column, row with its length; stripEnd: how far the pre-drawn strip's
// right end lies from the input strip's (two strips are drawn one cell off).
struct Field {
    int column;
    int row;
    int length;
    int stripEnd = 0;
};

constexpr Field kFileNameFields[] = {{27, 7, 12}};
// The left column of fields comes first and then the right. Each entry is one row and two columns
// above its strip's start in kBaseStrips: {16, 9, 8} belongs to {8, 14, 23}.
constexpr Field kGeneralFields[] = {
    {16, 7, 20},  {16, 8, 20},  {16, 9, 8},   {16, 10, 12}, {16, 11, 20},
    {16, 12, 20}, {16, 13, 5},  {16, 14, 20}, {16, 15, 20}, {16, 16, 20},
    {51, 7, 25},  {51, 8, 25},  {51, 9, 25},  {51, 10, 25}, {51, 11, 25},
    {51, 12, 25}, {51, 13, 25}, {51, 14, 25}, {51, 15, 25}, {51, 16, 25},
};
constexpr Field kAnsiFields[] = {{7, 8, 25, -1}, {24, 11, 10}, {7, 14, 24},  {28, 16, 3},
                                 {65, 8, 6},     {46, 12, 25}, {46, 16, 25}, {46, 17, 25}};
constexpr Field kVgaFields[] = {{7, 8, 25, -1}, {24, 11, 10}, {7, 14, 24},  {28, 16, 3},
                                {65, 8, 7},     {46, 12, 25}, {46, 16, 25}, {46, 17, 25}};
constexpr Field kMusicianFields[] = {{7, 8, 25},  {20, 11, 15}, {7, 15, 25}, {25, 17, 2},
                                     {60, 9, 15}, {47, 13, 25}, {65, 16, 10}};
constexpr Field kCoderFields[] = {{7, 8, 25},   {22, 11, 15}, {31, 14, 3},  {16, 17, 20},
                                  {49, 8, 20},  {49, 9, 20},  {51, 12, 20}, {51, 13, 20},
                                  {51, 14, 20}, {51, 15, 20}, {51, 16, 20}};
constexpr Field kCourierFields[] = {{7, 8, 25},   {17, 11, 20},  {34, 13, 3},  {7, 16, 20},
                                    {34, 16, 3},  {67, 7, 3, 1}, {52, 10, 20}, {72, 12, 3},
                                    {46, 15, 25}, {46, 16, 25}};
constexpr Field kDistSiteFields[] = {{14, 8, 23},  {14, 9, 12},  {14, 10, 23}, {14, 11, 23},
                                     {24, 14, 3},  {7, 17, 25},  {56, 9, 20},  {56, 12, 20},
                                     {46, 15, 25}, {46, 16, 25}, {46, 17, 25}};

struct PageFields {
    std::string_view block;
    const pc::ScreenBlock* screen;
    int firstRow;
    std::span<const Field> fields;
};
const PageFields kPages[] = {
    {"fileNameBlock", &appgen::fileNameBlock, 4, kFileNameFields},
    {"baseScreen", &appgen::baseScreen, 0, kGeneralFields},
    {"ansiBlock", &appgen::ansiBlock, 4, kAnsiFields},
    {"vgaBlock", &appgen::vgaBlock, 4, kVgaFields},
    {"musicianBlock", &appgen::musicianBlock, 4, kMusicianFields},
    {"coderBlock", &appgen::coderBlock, 4, kCoderFields},
    {"courierBlock", &appgen::courierBlock, 4, kCourierFields},
    {"distSiteBlock", &appgen::distSiteBlock, 4, kDistSiteFields},
};

// 0-based screen row and columns of a field's pre-drawn strip.
Span StripOf(const Field& field) {
    // The strip has one extra cell on each side of the text. Field {27, 7, 12} covers 0-based
    // columns 26 to 37, so its strip is row 6, columns 25 to 38. With stripEnd -1, {7, 8, 25} ends
    // at 30 instead of 31.
    return {field.row - 1, field.column - 2, field.column + field.length - 1 + field.stripEnd};
}

bool BlueBlank(const std::uint8_t* cell) {
    return cell[0] == kBlank && pc::AttributeBackground(cell[1]) == kBlue;
}

TEST(FieldStrips, EachFieldHasItsStripAndNothingMore) {
    for (const PageFields& page : kPages) {
        for (const Field& field : page.fields) {
            const Span strip = StripOf(field);
            const std::uint8_t* row = BlockRow(*page.screen, page.firstRow, strip.row);
            SCOPED_TRACE(std::string(page.block) + " field at (" + std::to_string(field.column) +
                         ", " + std::to_string(field.row) + ")");
            for (int column = strip.first; column <= strip.last; ++column) {
                EXPECT_TRUE(BlueBlank(row + column * 2)) << "column " << column;
            }
            EXPECT_NE(pc::AttributeBackground(row[(strip.first - 1) * 2 + 1]), kBlue)
                << "left of the strip";
            EXPECT_NE(pc::AttributeBackground(row[(strip.last + 1) * 2 + 1]), kBlue)
                << "right of the strip";
        }
    }
}

TEST(FieldStrips, EveryBlueCellInsideTheBoxesBelongsToAField) {
    for (const PageFields& page : kPages) {
        for (int row = 5; row <= 16; ++row) {
            const std::uint8_t* cells = BlockRow(*page.screen, page.firstRow, row);
            for (int column = 0; column < kColumns; ++column) {
                if (pc::AttributeBackground(cells[column * 2 + 1]) != kBlue) continue;
                const bool owned = std::any_of(
                    page.fields.begin(), page.fields.end(), [row, column](const Field& field) {
                        const Span strip = StripOf(field);
                        return strip.row == row && column >= strip.first && column <= strip.last;
                    });
                EXPECT_TRUE(owned) << page.block << " row " << row << " column " << column;
            }
        }
    }
}

// The two strips drawn one cell off their input strips, stated on their own.
TEST(FieldStrips, TheTwoOddStripsEndOneCellOff) {
    // Both blocks have the same field there, {7, 8, 25}, which would reach column 31 without its
    // stripEnd of -1.
    for (const pc::ScreenBlock* block : {&appgen::ansiBlock, &appgen::vgaBlock}) {
        const std::uint8_t* row = BlockRow(*block, 4, 7);
        EXPECT_TRUE(BlueBlank(row + 30 * 2));
        EXPECT_FALSE(BlueBlank(row + 31 * 2)) << "column 31 turns blue only while editing";
    }
    // This field is {67, 7, 3}: without its +1 the strip would end at 67 + 3 - 1 = 69, so column
    // 70 is the extra cell.
    const std::uint8_t* row = BlockRow(appgen::courierBlock, 4, 6);
    EXPECT_TRUE(BlueBlank(row + 70 * 2)) << "column 70 stays blue";
    EXPECT_FALSE(BlueBlank(row + 71 * 2));
}

// ---- rows the blocks share ----

TEST(SharedRows, EditHelpRowIsRowTwentyOfBaseScreen) {
    // Equal bytes are what let a page show edit help either from baseScreen or by placing
    // editHelpRow; the page tests below rely on both ways.
    EXPECT_EQ(
        std::memcmp(appgen::editHelpRow.cells, BlockRow(appgen::baseScreen, 0, 20), kRowBytes), 0)
        << "editHelpRow:\n"
        << screentest::RenderRow(appgen::editHelpRow.cells, 20) << "baseScreen:\n"
        << screentest::RenderRow(BlockRow(appgen::baseScreen, 0, 20), 20);
}

TEST(SharedRows, BaseScreenAndMenuScreenShareHeaderAndFooter) {
    // Rows 4 to 17 are missing because the boxes differ, and row 20 because of its help text. The
    // blank rows 3 and 18 are included.
    for (const int row : {0, 1, 2, 3, 18, 19, 21}) {
        EXPECT_EQ(std::memcmp(BlockRow(appgen::baseScreen, 0, row),
                              BlockRow(appgen::menuScreen, 0, row), kRowBytes),
                  0)
            << "row " << row;
    }
    // Row 20 differs in the help text only (columns 4-75).
    const std::uint8_t* base = BlockRow(appgen::baseScreen, 0, 20);
    const std::uint8_t* menu = BlockRow(appgen::menuScreen, 0, 20);
    // Four cells on each side, columns 0-3 and 76-79, so the shades and the blank last column are
    // the same. The final check makes sure that the two help texts really differ.
    EXPECT_EQ(std::memcmp(base, menu, 4 * 2), 0);
    EXPECT_EQ(std::memcmp(base + 76 * 2, menu + 76 * 2, 4 * 2), 0);
    EXPECT_NE(std::memcmp(base + 4 * 2, menu + 4 * 2, 72 * 2), 0);
}

// ---- the pages as the program composes them ----

class Pages : public ::testing::Test {
  protected:
    // The machine is static and keeps its contents from one test to the next, so the pattern is
    // written again before each one. No checked row could be mistaken for placed content: red 'x'
    // on green appears in none of the layouts.
    void SetUp() override {
        // Rows 22-24 and anything not placed keep this pattern.
        for (std::size_t i = 0; i < machine.text.cells.size(); i += 2) {
            machine.text.cells[i] = 'x';
            machine.text.cells[i + 1] = Colour(4, 2);
        }
    }
    void Place(const pc::ScreenBlock& block, int firstRow) {
        pc::PlaceScreenBlock(block, firstRow);
    }
    const std::uint8_t* ScreenRow(int row) const {
        return machine.text.cells.data() + row * kRowBytes;
    }
    void ExpectRows(int first, int last, const pc::ScreenBlock& block, int blockFirstRow) {
        for (int row = first; row <= last; ++row) {
            // Compares raw bytes, foregrounds under blanks included, because a placed row should
            // be an unaltered copy of the block's row.
            EXPECT_EQ(std::memcmp(ScreenRow(row), BlockRow(block, blockFirstRow, row), kRowBytes),
                      0)
                << "screen row " << row << "\n"
                << screentest::RenderRow(ScreenRow(row), row);
        }
    }
    void ExpectUntouchedBottomRows() {
        // Blocks end at row 21 at the latest, so the three rows below must still show the pattern
        // from SetUp.
        for (int row = 22; row < kScreenRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                ASSERT_EQ(ScreenRow(row)[column * 2], 'x') << "row " << row;
            }
        }
    }

    // One instance shared by all tests of the fixture, whereas host and binding are made anew for
    // each. The binding takes both, so it is declared last and goes away first.
    static inline pc::Machine machine{};
    // AT_FDCWD is the POSIX value that stands for the current working directory in place of an
    // open directory descriptor.
    pc::HeadlessHost host{AT_FDCWD};
    pc::MachineBinding binding{machine, host};
};

TEST_F(Pages, FileNamePageShowsEditHelpFromBaseScreen) {
    Place(appgen::baseScreen, 0);
    // The order matters: this block replaces rows 4 to 17 of baseScreen, and placing baseScreen
    // second would cover it again.
    Place(appgen::fileNameBlock, 4);
    ExpectRows(0, 3, appgen::baseScreen, 0);
    ExpectRows(4, 17, appgen::fileNameBlock, 4);
    ExpectRows(18, 21, appgen::baseScreen, 0);
    // Row 20 came from baseScreen, as editHelpRow was not placed here, yet it has to equal that
    // block.
    ExpectRows(20, 20, appgen::editHelpRow, 20);
    ExpectUntouchedBottomRows();
}

TEST_F(Pages, GeneralPageIsUnchangedByTheEditHelpRow) {
    Place(appgen::baseScreen, 0);
    // A copy, not a reference; otherwise the comparison below would be the screen against itself.
    const pc::TextScreen before = machine.text;
    Place(appgen::editHelpRow, 20);
    EXPECT_EQ(before.cells, machine.text.cells);
    ExpectUntouchedBottomRows();
}

TEST_F(Pages, SectionPagesKeepTheMenuHeaderAndShowEditHelp) {
    for (const pc::ScreenBlock* section :
         {&appgen::ansiBlock, &appgen::vgaBlock, &appgen::musicianBlock, &appgen::coderBlock,
          &appgen::courierBlock, &appgen::distSiteBlock}) {
        // Each round repaints rows 0 to 21 from menuScreen, so nothing of the previous section
        // remains although SetUp runs only once for the whole loop.
        Place(appgen::menuScreen, 0);
        Place(*section, 4);
        // Needed after menuScreen, which leaves its own menu help in row 20.
        Place(appgen::editHelpRow, 20);
        ExpectRows(0, 3, appgen::menuScreen, 0);
        ExpectRows(4, 17, *section, 4);
        ExpectRows(18, 19, appgen::menuScreen, 0);
        ExpectRows(20, 20, appgen::editHelpRow, 20);
        ExpectRows(21, 21, appgen::menuScreen, 0);
        ExpectUntouchedBottomRows();
    }
}

TEST_F(Pages, FinalPageKeepsTheMenuHeaderAndShowsExitHelp) {
    Place(appgen::menuScreen, 0);
    Place(appgen::finalInfoBlock, 4);
    ExpectRows(0, 3, appgen::menuScreen, 0);
    // This block has 18 rows and so replaces the footer as well; its row 20 brings the exit help,
    // and no separate help row is placed.
    ExpectRows(4, 21, appgen::finalInfoBlock, 4);
    ExpectUntouchedBottomRows();
}

} // namespace
