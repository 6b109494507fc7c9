// Screen encoder: what its bytes make a terminal (libvterm) show in each colour tier (8 colours
// too) and on a 24-row terminal, the byte cost of the editing steps, and that cell content
// never becomes a control byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/kit/screen_encoder.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/vterm_view.h"

namespace pc {
namespace {

// The low four bits of an attribute are the foreground and the bits above them the background, so
// 0x1F is background 1 with foreground 15. The tests here keep attributes below 0x80.
constexpr std::uint8_t kFrameAttribute = 0x1F; // white on blue
constexpr std::uint8_t kFieldAttribute = 0x70; // black on light grey
constexpr std::uint8_t kBarAttribute = 0x4E;   // yellow on red
constexpr int kFieldColumn = 20;               // 1-based
constexpr int kFieldRow = 12;

// Column and row are 1-based, like the cursor fields, while CellOffset takes 0-based values. A
// cell is two bytes, character then attribute. Nothing is clipped, so callers must stay inside the
// page.
void Put(TextScreen& screen, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const auto offset = static_cast<std::size_t>(CellOffset(column - 1, row - 1));
    screen.cells[offset] = character;
    screen.cells[offset + 1] = attribute;
}

// The text is in the screen's single-byte character set, not UTF-8: one char fills one cell. It
// does not wrap, so it must fit in the rest of its row.
void PutText(TextScreen& screen, int column, int row, std::string_view text,
             std::uint8_t attribute) {
    for (const char c : text) Put(screen, column++, row, static_cast<std::uint8_t>(c), attribute);
}

// Only the cells change. The cursor, its shape and startAttribute keep their values, which the row
// 25 cases below depend on.
void Fill(TextScreen& screen, std::uint8_t character, std::uint8_t attribute) {
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column)
            Put(screen, column, row, character, attribute);
    }
}

// A page like the generator's: a framed blue page, a title, question text and a grey field.
TextScreen FormPage() {
    TextScreen screen;
    Fill(screen, ' ', kFrameAttribute);
    // The edges run from column 2 to 79 and from row 2 to 24, leaving the four corner cells for
    // their own characters.
    for (int column = 2; column < kTextColumns; ++column) {
        Put(screen, column, 1, 0xCD, kFrameAttribute);
        Put(screen, column, kTextRows, 0xCD, kFrameAttribute);
    }
    for (int row = 2; row < kTextRows; ++row) {
        Put(screen, 1, row, 0xBA, kFrameAttribute);
        Put(screen, kTextColumns, row, 0xBA, kFrameAttribute);
    }
    Put(screen, 1, 1, 0xC9, kFrameAttribute);
    Put(screen, kTextColumns, 1, 0xBB, kFrameAttribute);
    Put(screen, 1, kTextRows, 0xC8, kFrameAttribute);
    Put(screen, kTextColumns, kTextRows, 0xBC, kFrameAttribute);
    PutText(screen, 30, 3, "Application Generator", 0x1E);
    PutText(screen, 5, kFieldRow, "Your handle:", 0x1B);
    // The empty field holds zero bytes rather than spaces, in columns 20 to 39, so typing replaces
    // a byte that shows as blank but is not a space.
    for (int i = 0; i < 20; ++i) Put(screen, kFieldColumn + i, kFieldRow, 0, kFieldAttribute);
    screen.cursorColumn = kFieldColumn;
    screen.cursorRow = kFieldRow;
    return screen;
}

// CompareWithScreen checks glyphs and colours in 16 colours and 24-bit; in 256 colours the
// glyphs come out as in the other tiers and the colours are checked alone.
std::string Compare(const test::VtermView& view, const TextScreen& screen, ColourTier tier) {
    if (tier != ColourTier::Xterm256) {
        return test::CompareWithScreen(view, screen, tier == ColourTier::TrueColour);
    }
    // As with CompareWithScreen, an empty string means a match, and other text describes the
    // difference, which is why callers expect "".
    return test::CompareColours(view, screen, tier);
}

struct Terminal {
    EncoderOptions options{};
    ShownTerminal shown{};
    FrameBytes out{};
    test::VtermView view{kTextColumns, kTextRows};

    std::string Present(const TextScreen& screen) {
        out.Clear();
        EncodeFrame(screen, shown, options, out);
        EXPECT_FALSE(out.overflowed);
        std::string bytes(out.View());
        if (options.colourTier == ColourTier::Ansi8) {
            EXPECT_EQ(test::SgrOutside(bytes, test::EightColourParameter), "");
        }
        view.Feed(bytes);
        return bytes;
    }
    void ExpectShows(const TextScreen& screen) {
        EXPECT_EQ(Compare(view, screen, options.colourTier), "");
        if (screen.cursorShape == CursorShape::Normal) {
            EXPECT_EQ(view.CursorColumn() + 1, screen.cursorColumn);
            EXPECT_EQ(view.CursorRow() + 1, screen.cursorRow);
        }
    }
};

// The 8-colour tier's pen follows the ANSI-BBS rules (bold for bright, SGR 0 to end it): every
// frame is checked to send no other SGR parameter than 0, 1, 30-37 and 40-47.
const EncoderOptions kModes[] = {
    {ColourTier::Ansi16, true},     {ColourTier::Ansi8, true},   {ColourTier::Xterm256, true},
    {ColourTier::TrueColour, true}, {ColourTier::Ansi16, false},
};

TEST(ScreenEncoder, FirstFrameShowsTheScreen) {
    for (const EncoderOptions& options : kModes) {
        Terminal terminal{options};
        const TextScreen screen = FormPage();
        terminal.Present(screen);
        terminal.ExpectShows(screen);
        EXPECT_TRUE(terminal.view.cursorVisible);
        EXPECT_EQ(terminal.view.cursorShape, 2); // underline
    }
}

// The cursor shape and the synchronized update go out only where the abilities have them;
// the screen shows the same either way.
TEST(ScreenEncoder, CursorShapeAndSynchronizedUpdateOnlyWithTheAbilities) {
    struct Case {
        bool cursorShapes;
        bool synchronizedUpdates;
    };
    for (const Case c :
         {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.cursorShapes << c.synchronizedUpdates);
        Terminal terminal;
        terminal.options.abilities.cursorShapes = c.cursorShapes;
        terminal.options.abilities.synchronizedUpdates = c.synchronizedUpdates;
        const TextScreen screen = FormPage();
        const std::string bytes = terminal.Present(screen);
        ASSERT_GT(bytes.size(), kSynchronizedFrameBytes);
        terminal.ExpectShows(screen);
        EXPECT_EQ(bytes.find("\x1b[3 q") != std::string::npos, c.cursorShapes);
        EXPECT_EQ(bytes.find("\x1b[?2026h") != std::string::npos, c.synchronizedUpdates);
        EXPECT_EQ(bytes.find("\x1b[?2026l") != std::string::npos, c.synchronizedUpdates);
        EXPECT_EQ(terminal.view.cursorShape, c.cursorShapes ? 2 : 1);
    }
}

TEST(ScreenEncoder, NothingChangedWritesNothing) {
    Terminal terminal;
    const TextScreen screen = FormPage();
    terminal.Present(screen);
    // Not even a cursor move or a colour sequence may be repeated. This relies on the first call
    // having recorded the page, the colours and the cursor in `shown`.
    EXPECT_EQ(terminal.Present(screen), "");
}

// The field editor's steps, in order, with the bytes each may cost.
TEST(ScreenEncoder, EditingStepsCostFewBytes) {
    for (const EncoderOptions& options : kModes) {
        Terminal terminal{options};
        TextScreen screen = FormPage();
        // The full repaint is paid for here, so the sizes below measure single steps.
        terminal.Present(screen);

        Put(screen, kFieldColumn, kFieldRow, 'a', kFieldAttribute); // type "a"
        screen.cursorColumn = kFieldColumn + 1;
        // A lone "a" leaves no room for a cursor move or a colour change: the frame before must
        // have ended on the field's first cell with the field's colours active. Printing the
        // letter then moves the cursor to its new place by itself.
        EXPECT_EQ(terminal.Present(screen), "a");
        Put(screen, kFieldColumn + 1, kFieldRow, 'b', kFieldAttribute); // type "b"
        screen.cursorColumn = kFieldColumn + 2;
        EXPECT_EQ(terminal.Present(screen), "b");

        screen.cursorColumn = kFieldColumn + 1; // Left
        EXPECT_EQ(terminal.Present(screen), "\b");
        screen.cursorColumn = kFieldColumn + 2; // Right over "b"
        // Three bytes are enough for the cursor-right sequence, ESC [ C. Printing the "b" again
        // would also do, in one byte.
        EXPECT_LE(terminal.Present(screen).size(), 3u);

        Put(screen, kFieldColumn + 1, kFieldRow, ' ', kFieldAttribute); // Backspace
        screen.cursorColumn = kFieldColumn + 1;
        // The cursor starts in column 22, after the "b". The first backspace moves it to 21, the
        // space blanks that cell but advances to 22, and the second backspace returns it to 21.
        EXPECT_EQ(terminal.Present(screen), "\b \b");
        terminal.ExpectShows(screen);
    }
}

TEST(ScreenEncoder, RightOverAnyCellCostsAtMostThree) {
    Terminal terminal;
    TextScreen screen = FormPage();
    // Bytes 0xDB and 0x01 each become three bytes of UTF-8, so stepping over them by printing them
    // again costs no more than ESC [ C.
    PutText(screen, kFieldColumn, kFieldRow, "x\xdb\x01", kFieldAttribute); // 3-byte UTF-8 too
    terminal.Present(screen);
    for (int step = 1; step <= 3; ++step) {
        screen.cursorColumn = kFieldColumn + step;
        EXPECT_LE(terminal.Present(screen).size(), 3u) << step;
    }
    terminal.ExpectShows(screen);
}

// A menu bar moving between two 35-cell items in 16-colour mode.
TEST(ScreenEncoder, MenuMoveUnderOneHundredBytes) {
    const std::string_view items[] = {"  ANSI artist", "  VGA artist / animator", "  Musician"};
    // Each item is first blanked over its full 35 cells and then written over, so the bar reaches
    // past the end of a short text. Swapping the two steps would wipe the text.
    auto menu = [&](int bar) {
        TextScreen screen = FormPage();
        screen.cursorShape = CursorShape::Hidden;
        for (int i = 0; i < 3; ++i) {
            const std::uint8_t attribute = i == bar ? kBarAttribute : kFrameAttribute;
            for (int c = 0; c < 35; ++c) Put(screen, 23 + c, 8 + i, ' ', attribute);
            PutText(screen, 23, 8 + i, items[i], i == bar ? kBarAttribute : 0x1B);
        }
        return screen;
    };
    for (const bool erase : {true, false}) {
        Terminal terminal{{ColourTier::Ansi16, erase}};
        terminal.Present(menu(0));
        const std::string bytes = terminal.Present(menu(1));
        // Moving the bar recolours two items, 70 cells. Written out cell by cell they take 70
        // bytes, which leaves 30 for all colour changes and cursor moves.
        EXPECT_LE(bytes.size(), 100u) << (erase ? "erase" : "no erase");
        terminal.ExpectShows(menu(1));
    }
}

// Some terminals fill erased cells with the current background and others with their default one.
// On the latter, an erase used in place of coloured spaces would leave holes in the wrong colour,
// so those names must give false.
TEST(ScreenEncoder, EraseFromEnvironment) {
    EXPECT_TRUE(EraseKeepsBackgroundFromEnvironment("xterm-256color", false));
    EXPECT_TRUE(EraseKeepsBackgroundFromEnvironment("screen-256color", true));
    EXPECT_FALSE(EraseKeepsBackgroundFromEnvironment("screen", false));
    EXPECT_FALSE(EraseKeepsBackgroundFromEnvironment("dumb", false));
}

// Every byte in every attribute: the terminal shows the glyph table's glyph, and apart from
// escape sequences only BS, CR and LF (cursor moves) appear among the control bytes.
TEST(ScreenEncoder, NoControlByteFromCellContent) {
    for (const EncoderOptions& options : kModes) {
        Terminal terminal{options};
        TextScreen screen;
        for (int i = 0; i < kTextColumns * kTextRows; ++i) {
            // The 2,000 cells hold each byte value seven or eight times, and the multiple of 37
            // gives it another attribute each time. Byte 65 has attribute 65 at i = 65, but at i =
            // 321 it has (37 + 321) & 0x7F = 102.
            Put(screen, i % kTextColumns + 1, i / kTextColumns + 1,
                static_cast<std::uint8_t>(i & 0xFF),
                static_cast<std::uint8_t>((i / 256 * 37 + i) & 0x7F));
        }
        const std::string bytes = terminal.Present(screen);
        terminal.ExpectShows(screen);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes[i]);
            // Only sequences that open with ESC [ are accepted. A raw 0x1B from a cell would be
            // followed by the output for the next cell, not by a bracket, and so would stop the
            // test here.
            if (byte == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                // Skips the parameters up to the final byte, 0x40 to 0x7E, such as the "m" of a
                // colour change. The loop's own increment then passes that byte.
                i += 2;
                while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
                continue;
            }
            EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || byte == '\b' || byte == '\r' ||
                        byte == '\n')
                << "byte " << int{byte} << " at " << i;
        }
    }
}

// Random edits of a page, frame after frame: the terminal always shows the machine's screen.
TEST(ScreenEncoder, RandomEditsStayInStep) {
    for (const EncoderOptions& options : kModes) {
        // A fixed seed, set anew for each mode, gives all modes the same edits and makes a failing
        // frame repeatable.
        std::mt19937 random(1234);
        Terminal terminal{options};
        TextScreen screen = FormPage();
        // Three bytes that look blank, plain letters, characters that need several bytes in UTF-8,
        // and codes a terminal would obey if they were sent raw.
        const std::uint8_t characters[] = {' ', 0, 0xFF, 'a', 'Z', 0xC4, 0xDB, 0x01, 0x1B, 0x7F};
        for (int frameIndex = 0; frameIndex < 300; ++frameIndex) {
            const int edits = static_cast<int>(random() % 40);
            for (int e = 0; e < edits; ++e) {
                const int column = static_cast<int>(random() % kTextColumns) + 1;
                const int row = static_cast<int>(random() % kTextRows) + 1;
                const int length = static_cast<int>(random() % 30) + 1;
                const auto character = characters[random() % std::size(characters)];
                const auto attribute = static_cast<std::uint8_t>(random() % 0x80);
                // The column limit cuts a run off at the right edge; without it the run would
                // leave its row, and from row 25 the page.
                for (int i = 0; i < length && column + i <= kTextColumns; ++i) {
                    Put(screen, column + i, row, character, attribute);
                }
            }
            screen.cursorColumn = static_cast<int>(random() % (kTextColumns + 1)) + 1; // 81 too
            screen.cursorRow = static_cast<int>(random() % kTextRows) + 1;
            screen.cursorShape = random() % 4 == 0 ? CursorShape::Hidden : CursorShape::Normal;
            terminal.Present(screen);
            // Column 81 lies past the last cell, so no position can be compared and only the
            // contents are checked.
            if (screen.cursorColumn > kTextColumns) {
                EXPECT_EQ(Compare(terminal.view, screen, options.colourTier), "");
            } else {
                terminal.ExpectShows(screen);
            }
            EXPECT_EQ(terminal.view.cursorVisible, screen.cursorShape == CursorShape::Normal);
            // Edits pile up from frame to frame, so one mismatch would probably be reported again
            // in many later frames. The first one ends the test.
            if (HasFailure()) return;
        }
    }
}

// After a forgotten state (resume, resize) the whole screen comes again, and the area outside
// 80x25 of a larger terminal is cleared.
TEST(ScreenEncoder, ForgottenStateRepaintsAll) {
    Terminal terminal;
    terminal.view.Resize(100, 30);
    const TextScreen screen = FormPage();
    terminal.Present(screen);
    // This goes straight to the view, behind the encoder's back: once outside the page, at row 28
    // column 90, and once inside it. Without the Forget call the next frame would find nothing
    // changed and leave both in place.
    terminal.view.Feed("\x1b[28;90Hjunk\x1b[5;5Hjunk");
    ForgetShownTerminal(terminal.shown);
    terminal.Present(screen);
    terminal.ExpectShows(screen);
    // RowText counts from 0, so this is row 28, where the junk outside the page was.
    EXPECT_EQ(terminal.view.RowText(27), "");
}

// Frame after frame of edits around the bottom rows, with the cursor on row 24 and 25: a
// 24-row terminal shows rows 1-24 cell for cell as a 25-row one does, and never scrolls
// (row 25 of the page, the frame's bottom line, is never written).
TEST(ScreenEncoder, TwentyFourRowTerminalShowsRowsOneToTwentyFour) {
    for (const EncoderOptions& options : kModes) {
        std::mt19937 random(99);
        Terminal full{options};
        EncoderOptions shortOptions = options;
        shortOptions.shownRows = kTextRows - 1;
        Terminal small{shortOptions};
        // The view is built with 25 rows and must shrink before the first frame, to agree with
        // shownRows.
        small.view.Resize(kTextColumns, kTextRows - 1);
        TextScreen screen = FormPage();
        for (int frameIndex = 0; frameIndex < 60; ++frameIndex) {
            // Picks row 23, 24 or 25. Edits in row 25 reach the full terminal but must leave no
            // trace on the small one.
            const int row = kTextRows - 2 + static_cast<int>(random() % 3);
            const int column = static_cast<int>(random() % kTextColumns) + 1;
            for (int i = 0; i < 12 && column + i <= kTextColumns; ++i)
                Put(screen, column + i, row, frameIndex % 2 ? 'x' : ' ',
                    static_cast<std::uint8_t>(random() % 0x80));
            screen.cursorColumn = static_cast<int>(random() % kTextColumns) + 1;
            // Row 24 is the last row the small terminal has, where a stray line feed or a wrap
            // would scroll it.
            screen.cursorRow = kTextRows - 1;
            screen.cursorShape = random() % 2 ? CursorShape::Hidden : CursorShape::Normal;
            full.Present(screen);
            small.Present(screen);
            ASSERT_EQ(test::CompareViewRows(full.view, small.view, kTextRows - 1), "")
                << "frame " << frameIndex;
            if (screen.cursorShape == CursorShape::Normal) {
                EXPECT_EQ(small.view.CursorRow(), kTextRows - 2);
                EXPECT_EQ(small.view.CursorColumn() + 1, screen.cursorColumn);
            }
        }
        // A run touches this corner only if it starts in column 1 of row 25. The check therefore
        // depends on the seeded sequence having no such start, and another seed or frame count may
        // change that.
        EXPECT_EQ(full.view.RowText(kTextRows - 1).substr(0, 3), "\xe2\x95\x9a"); // the corner
    }
}

// When row 25 is in use, and what a terminal of each size then shows.
TEST(ScreenEncoder, RowsToShowForEachTerminalSize) {
    enum class LastRow {
        Blank,
        Glyph,
        OtherBackground,
        OtherForeground,
        EmptyBytes,
        Cursor,
        HiddenCursor,
        BlankInStartColours
    };
    // A glyph, a different background or a visible cursor puts row 25 in use. A different
    // foreground does not, as it cannot be seen on a blank.
    const struct {
        LastRow lastRow;
        bool inUse;
    } rowCases[] = {
        {LastRow::Blank, false},          {LastRow::Glyph, true},
        {LastRow::OtherBackground, true}, {LastRow::OtherForeground, false},
        {LastRow::EmptyBytes, false},     {LastRow::Cursor, true},
        {LastRow::HiddenCursor, false},   {LastRow::BlankInStartColours, false},
    };
    // With 24 rows the page is shown only while row 25 is unused; otherwise the answer is 0, as it
    // is below 80 columns or 24 rows. A size of 0 by 0 gives all 25 rows.
    const struct {
        int columns, rows;
        int shownUnused, shownInUse;
    } sizeCases[] = {
        {80, 25, 25, 25}, {200, 60, 25, 25}, {80, 24, 24, 0}, {120, 24, 24, 0},
        {79, 30, 0, 0},   {80, 23, 0, 0},    {0, 0, 25, 25},
    };
    for (const auto& rowCase : rowCases) {
        TextScreen screen;
        // The starting point leaves row 25 unused, so each case below tests just its own change.
        Fill(screen, ' ', kDefaultAttribute);
        screen.cursorRow = 3;
        switch (rowCase.lastRow) {
        case LastRow::Blank:
            break;
        case LastRow::Glyph:
            Put(screen, 80, kTextRows, '.', kDefaultAttribute);
            break;
        case LastRow::OtherBackground:
            Put(screen, 1, kTextRows, ' ', 0x10);
            break;
        case LastRow::OtherForeground:
            Put(screen, 40, kTextRows, ' ', 0x0E);
            break;
        case LastRow::EmptyBytes:
            Put(screen, 1, kTextRows, 0x00, kDefaultAttribute);
            Put(screen, 2, kTextRows, 0xFF, kDefaultAttribute);
            break;
        case LastRow::Cursor:
            screen.cursorRow = kTextRows;
            break;
        case LastRow::HiddenCursor:
            screen.cursorRow = kTextRows;
            screen.cursorShape = CursorShape::Hidden;
            break;
        case LastRow::BlankInStartColours:
            // Blank is judged against the screen's own start colours: 0x17 and 0x1F share
            // background 1, so the row is unused, though that same background counts as use in the
            // OtherBackground case.
            screen.startAttribute = 0x1F;
            Fill(screen, ' ', 0x17);
            screen.cursorRow = 3;
            break;
        }
        EXPECT_EQ(LastRowInUse(screen), rowCase.inUse) << static_cast<int>(rowCase.lastRow);
        for (const auto& size : sizeCases) {
            EXPECT_EQ(RowsToShow(screen, size.columns, size.rows),
                      rowCase.inUse ? size.shownInUse : size.shownUnused)
                << static_cast<int>(rowCase.lastRow) << " on " << size.columns << "x" << size.rows;
        }
    }
}

TEST(ScreenEncoder, TextRowsForTheUsersScreen) {
    TextScreen screen;
    Fill(screen, ' ', 0x07);
    PutText(screen, 1, 1, "Tavik", 0x0E);
    PutText(screen, 6, 1, " rules", 0x07);
    PutText(screen, 1, 3, "\x82t\xe9", 0x1F);
    FrameBytes out;
    EncodeTextRows(screen, 3, ColourTier::Ansi16, out);
    // Blanks after the text are dropped, so row 2 is a bare line end, and colours are reset before
    // each line end that follows text. PC and ANSI colours are numbered differently: background 1
    // of 0x1F is blue and becomes 44, and foreground 14 of 0x0E is bright yellow and becomes 93.
    EXPECT_EQ(out.View(), "\x1b[0;93;40mTavik\x1b[0;37;40m rules\x1b[0m\r\n"
                          "\r\n"
                          "\x1b[0;97;44m\xc3\xa9t\xce\x98\x1b[0m\r\n");
}

} // namespace
} // namespace pc
