// The screen tool: the code page 437 table, the .screen reader's refusals, the .BIN export
// with its SAUCE record, and the round trip .screen -> .BIN -> .screen on every stored screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bin_file.h"
#include "cp437.h"
#include "screen_file.h"
#include "source_file.h"

namespace {

using screenc::Error;
using screenc::Screen;

std::string Utf8Of(char32_t codePoint) {
    std::string text;
    screenc::AppendUtf8(text, codePoint);
    return text;
}

// Passing for all 256 bytes also proves the table one-to-one: if two bytes shared a code point, at
// least one of them would come back as the other.
TEST(Cp437, EveryByteSurvivesUtf8AndBack) {
    // The counter is an int because a std::uint8_t wraps from 255 to 0 and would never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = Utf8Of(screenc::UnicodeOfCp437(static_cast<std::uint8_t>(byte)));
        std::size_t offset = 0;
        const auto codePoint = screenc::DecodeUtf8(text, offset);
        ASSERT_TRUE(codePoint) << "byte " << byte;
        EXPECT_EQ(offset, text.size());
        EXPECT_EQ(screenc::Cp437OfUnicode(*codePoint), byte) << "byte " << byte;
    }
}

TEST(Cp437, ScreenGlyphsHaveTheirPcCodes) {
    struct Case {
        std::string_view utf8;
        std::uint8_t byte;
    };
    // Checked in both directions. The last two entries keep look-alikes apart: 0xFF is the
    // no-break space U+00A0, not the 0x20 space, and 0x00 is the visible symbol U+2400.
    constexpr Case kCases[] = {
        {"─", 0xC4}, {"│", 0xB3}, {"┌", 0xDA}, {"┐", 0xBF}, {"└", 0xC0},        {"┘", 0xD9},
        {"┤", 0xB4}, {"├", 0xC3}, {"┬", 0xC2}, {"┴", 0xC1}, {"░", 0xB0},        {"▒", 0xB1},
        {"▓", 0xB2}, {"█", 0xDB}, {"▄", 0xDC}, {"▀", 0xDF}, {"A", 0x41},        {" ", 0x20},
        {"☺", 0x01}, {"⌂", 0x7F}, {"Ç", 0x80}, {"■", 0xFE}, {"\xC2\xA0", 0xFF}, {"␀", 0x00},
    };
    for (const Case& c : kCases) {
        std::size_t offset = 0;
        const auto codePoint = screenc::DecodeUtf8(c.utf8, offset);
        ASSERT_TRUE(codePoint) << c.utf8;
        EXPECT_EQ(screenc::Cp437OfUnicode(*codePoint), c.byte) << c.utf8;
        EXPECT_EQ(Utf8Of(screenc::UnicodeOfCp437(c.byte)), c.utf8);
    }
    // A refusal has to be distinct from byte 0x00, which is the proper answer for U+2400.
    EXPECT_FALSE(screenc::Cp437OfUnicode(U'☃'));
    EXPECT_FALSE(screenc::Cp437OfUnicode(0)) << "NUL is written as U+2400, never as itself";
}

TEST(Cp437, MalformedUtf8IsRefused) {
    // In order: a lone continuation byte, an overlong NUL, a sequence cut short, a surrogate
    // (U+D800), a value above U+10FFFF, a byte UTF-8 never uses, and a second byte that is no
    // continuation.
    for (const std::string_view bad : {"\x80", "\xC0\x80", "\xE2\x94", "\xED\xA0\x80",
                                       "\xF4\x90\x80\x80", "\xFF", "\xE2\x28\xA1"}) {
        std::size_t offset = 0;
        EXPECT_FALSE(screenc::DecodeUtf8(bad, offset)) << testing::PrintToString(bad);
    }
}

// ---- a small screen to break in various ways ----

std::string Row(int number, const std::string& cells) {
    // The cells go in unmeasured, so a test can build a row that is too short or too long. Row 5
    // would be written as "05|...|".
    return (number < 10 ? "0" : "") + std::to_string(number) + "|" + cells + "|\n";
}

// A valid two-row screen whose second row the caller may replace in either layer. The refusal test
// counts on its line numbers: 11 is the 'W' colour, 15 is row 21 of the characters and 19 is row
// 21 of the attributes. A line added above those shifts the expected messages.
std::string TinyScreen(const std::string& row1Cells = std::string(80, ' '),
                       const std::string& row1Colours = std::string(80, ' ')) {
    std::string rule;
    // Appended in a loop because the glyph takes three bytes in UTF-8, which std::string(79, c)
    // cannot repeat. With the blank added below, the row has its 80 cells.
    for (int i = 0; i < 79; ++i) rule += "─";
    return "# two rows\n"
           "block   tinyBlock\n"
           "rows    20-21\n"
           "title   Tiny\n"
           "author  Someone\n"
           "group   Tavik\n"
           "date    19941220\n"
           "colours\n"
           "' '  7 on 0  blank\n"
           "'g'  8 on 0  rule\n"
           "'W' 15 on 1  title\n"
           "end\n"
           "characters\n" +
           Row(20, rule + " ") + Row(21, row1Cells) +
           "end\n"
           "attributes\n" +
           Row(20, std::string(79, 'g') + " ") + Row(21, row1Colours) + "end\n";
}

TEST(ScreenFile, ReadsCellsFromBothLayers) {
    // Cells are stored as character then attribute, 160 bytes a row, so row 21 starts at byte 160
    // and its third column at 164. An attribute is background * 16 + foreground: 15 on 1 gives
    // 0x1F, 8 on 0 gives 0x08.
    const Screen screen = screenc::ParseScreen(
        TinyScreen("Hi" + std::string(78, ' '), "WW" + std::string(78, ' ')), "tiny.screen");
    EXPECT_EQ(screen.block, "tinyBlock");
    EXPECT_EQ(screen.firstRow, 20);
    ASSERT_EQ(screen.rowCount, 2);
    ASSERT_EQ(screen.cells.size(), 320u);
    EXPECT_EQ(screen.cells[0], 0xC4);
    EXPECT_EQ(screen.cells[1], 0x08);
    EXPECT_EQ(screen.cells[79 * 2], ' ');
    EXPECT_EQ(screen.cells[79 * 2 + 1], 0x07);
    EXPECT_EQ(screen.cells[160], 'H');
    EXPECT_EQ(screen.cells[161], 0x1F);
    EXPECT_EQ(screen.cells[164], ' ');
    EXPECT_EQ(screen.cells[165], 0x07);
    EXPECT_EQ(screen.headerComment, std::vector<std::string>{"# two rows"});
}

TEST(ScreenFile, RefusesBrokenFilesNamingTheLine) {
    struct Case {
        std::string_view what;
        std::string text;
        std::string_view message;
    };
    const std::string good = TinyScreen();
    const auto replaced = [&good](std::string_view from, std::string_view to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Each text breaks one rule of the good screen. The short row has 78 blanks yet is reported as
    // ending after 79, since the closing bar is the 79th character after the opening one. The
    // unclosed layer drops the last four bytes, "end" and its newline.
    const Case kCases[] = {
        {"short row", TinyScreen(std::string(78, ' ')), "tiny.screen:15: row ends after 79"},
        {"long row", TinyScreen(std::string(81, ' ')), "tiny.screen:15: a row holds 80 cells"},
        {"unknown symbol", TinyScreen(std::string(80, ' '), "?" + std::string(79, ' ')),
         "tiny.screen:19: column 0: symbol not in the legend"},
        {"glyph outside the code page", TinyScreen("☃" + std::string(79, ' ')),
         "tiny.screen:15: column 0: not a code page 437 glyph"},
        {"wrong row number", replaced("21|", "22|"), "tiny.screen:15: row 21 expected"},
        {"missing row", replaced("rows    20-21", "rows    20-22"), "missing rows"},
        {"row past the screen", replaced("rows    20-21", "rows    24-25"), "within 0-24"},
        {"colour out of range", replaced("'W' 15 on 1", "'W' 15 on 8"), "tiny.screen:11"},
        {"symbol twice", replaced("'W' 15 on 1", "'g' 15 on 1"), "given twice"},
        {"colour pair twice", replaced("'W' 15 on 1", "'W'  8 on 0"), "two symbols"},
        {"unknown key", replaced("group ", "groop "), "unknown key \"groop\""},
        {"title too long", replaced("Tiny", std::string(36, 'T')), "longer than 35"},
        {"bad date", replaced("19941220", "1994-12"), "CCYYMMDD"},
        {"block name", replaced("tinyBlock", "9lives"), "C++ name"},
        {"unclosed layer", good.substr(0, good.size() - 4), "section without end"},
    };
    for (const Case& c : kCases) {
        // Reaching ADD_FAILURE means the text was accepted. Messages are matched as substrings, so
        // a case states only the part it cares about, with the line number where that matters.
        try {
            screenc::ParseScreen(c.text, "tiny.screen");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

// ---- .BIN and SAUCE ----

std::uint32_t LittleEndian(const std::uint8_t* bytes) {
    // Each byte is widened before its shift, so a high top byte cannot overflow an int, and the
    // result does not depend on the host's byte order. Bytes 40 01 00 00 (hex) give 320.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// There is no bounds check, so the caller must know the file is long enough. Zero bytes are kept,
// which the font name comparison needs.
std::string Field(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

TEST(BinFile, ExportIsCellsThenSubThenSauce) {
    const Screen screen = screenc::ParseScreen(TinyScreen(), "tiny.screen");
    const std::vector<std::uint8_t> file = screenc::ExportBin(screen);
    // Stops the test on a wrong size, because the fixed offsets below would otherwise read past
    // the end.
    ASSERT_EQ(file.size(), 320u + 1u + 128u);
    EXPECT_TRUE(std::equal(screen.cells.begin(), screen.cells.end(), file.begin()));
    EXPECT_EQ(file[320], 0x1A);
    // Start of the SAUCE record, just after the 320 cell bytes and the SUB; the offsets below
    // count from here.
    const std::size_t s = 321;
    EXPECT_EQ(Field(file, s + 0, 5), "SAUCE");
    EXPECT_EQ(Field(file, s + 5, 2), "00");
    // Text fields are filled up with spaces to their full width (4 + 31 = 35), whereas the font
    // name at the end is filled with zero bytes (7 + 15 = 22).
    EXPECT_EQ(Field(file, s + 7, 35), "Tiny" + std::string(31, ' '));
    EXPECT_EQ(Field(file, s + 42, 20), "Someone" + std::string(13, ' '));
    EXPECT_EQ(Field(file, s + 62, 20), "Tavik" + std::string(15, ' '));
    EXPECT_EQ(Field(file, s + 82, 8), "19941220");
    EXPECT_EQ(LittleEndian(&file[s + 90]), 320u) << "file size excludes SUB and SAUCE";
    EXPECT_EQ(file[s + 94], 5) << "data type: binary text";
    EXPECT_EQ(file[s + 95], 40) << "file type: 80 columns / 2";
    for (std::size_t i = 96; i < 104; ++i) EXPECT_EQ(file[s + i], 0) << "TInfo byte " << i;
    EXPECT_EQ(file[s + 104], 0) << "no comment lines";
    EXPECT_EQ(file[s + 105] & 0x01, 0) << "iCE colour off";
    // 0x0C is binary 01100: bits 1-2 hold 2 for the letter spacing, bits 3-4 hold 1 for the aspect
    // ratio, and bit 0 stays clear.
    EXPECT_EQ(file[s + 105], 0x0C) << "9-pixel letters, display aspect";
    EXPECT_EQ(Field(file, s + 106, 22), std::string("IBM VGA") + std::string(15, '\0'));
}

std::vector<std::filesystem::path> StoredScreens() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(SCREENS_DIR)) {
        if (entry.path().extension() == ".screen") paths.push_back(entry.path());
    }
    // directory_iterator gives no fixed order; sorting makes the run and its failure output
    // repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(BinFile, EveryStoredScreenSurvivesExportAndImport) {
    const auto paths = StoredScreens();
    // Without this count an empty folder would pass, as the loop would check nothing. Adding or
    // removing a stored screen means changing the number.
    ASSERT_EQ(paths.size(), 11u) << "the eleven blocks in " << SCREENS_DIR;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        const std::string text = screenc::ReadTextFile(path.string());
        const Screen original = screenc::ParseScreen(text, path.string());
        const std::vector<std::uint8_t> file = screenc::ExportBin(original);

        // Cells and title are wiped so that their equality below shows the import filled them in,
        // not the copy. The legend and comments stay, since the .BIN carries neither and the text
        // could not match without them.
        Screen edited = original; // import --like: reference legend, comments, rows
        edited.cells.assign(edited.cells.size(), 0);
        edited.title.clear();
        screenc::ImportBin(file, edited);
        EXPECT_EQ(edited.cells, original.cells);
        EXPECT_EQ(edited.title, original.title);
        EXPECT_EQ(edited.date, original.date);
        EXPECT_EQ(screenc::WriteScreen(edited), text) << "the file comes back byte for byte";

        // The first row is set by hand because the exported layout has no place for it. The
        // written text is not compared here, only the cells and author, as the legend's symbols
        // may differ from the original's.
        Screen fresh; // import with a block name only: the house legend
        fresh.block = original.block;
        fresh.firstRow = original.firstRow;
        screenc::ImportBin(file, fresh);
        EXPECT_EQ(fresh.cells, original.cells);
        const Screen reread = screenc::ParseScreen(screenc::WriteScreen(fresh), "fresh");
        EXPECT_EQ(reread.cells, original.cells);
        EXPECT_EQ(reread.author, original.author);
    }
}

TEST(BinFile, ImportGivesNewColourPairsASymbol) {
    Screen screen = screenc::ParseScreen(TinyScreen(), "tiny.screen");
    std::vector<std::uint8_t> file = screenc::ExportBin(screen);
    // Byte 161 is the attribute of row 21, column 0 (160 + 1). 0x4E is 14 on 4, with the blink bit
    // clear so that the import does not refuse it.
    file[161] = 0x4E; // yellow on red, not in the legend
    screenc::ImportBin(file, screen);
    const char symbol = screenc::SymbolOf(screen, 0x4E);
    ASSERT_NE(symbol, 0);
    // Reading the written text back proves that the new symbol reached the legend as well as the
    // attribute layer.
    const Screen reread = screenc::ParseScreen(screenc::WriteScreen(screen), "again");
    EXPECT_EQ(reread.cells[161], 0x4E);
}

TEST(BinFile, ImportRefusesWhatNoBlockCanHold) {
    const Screen screen = screenc::ParseScreen(TinyScreen(), "tiny.screen");
    const std::vector<std::uint8_t> good = screenc::ExportBin(screen);
    struct Case {
        std::string_view what;
        std::size_t offset;
        std::uint8_t value;
    };
    // One byte is changed in an otherwise good file, so the refusal must come from that byte: 0x07
    // gains bit 7 in the first cell's attribute, the data type is no longer 5, and the file type
    // 80 stands for 80 * 2 columns.
    constexpr Case kCases[] = {
        {"blink bit", 1, 0x87},
        {"not binary text", 321 + 94, 1},
        {"160 columns", 321 + 95, 80},
    };
    for (const Case& c : kCases) {
        std::vector<std::uint8_t> file = good;
        file[c.offset] = c.value;
        // A new copy for each case, so nothing an earlier import did to its target carries over.
        Screen target = screen;
        EXPECT_THROW(screenc::ImportBin(file, target), Error) << c.what;
    }
    // The target asks for three rows while the file holds two.
    Screen threeRows = screen;
    threeRows.rowCount = 3;
    EXPECT_THROW(screenc::ImportBin(good, threeRows), Error) << "row count differs";
    // 300 bytes are one row of 160 and part of a second; the cut also takes away the SUB and the
    // SAUCE record.
    std::vector<std::uint8_t> ragged(good.begin(), good.begin() + 300);
    Screen target = screen;
    EXPECT_THROW(screenc::ImportBin(ragged, target), Error) << "not whole rows";
}

TEST(BinFile, ImportTakesABinWithoutSauce) {
    const Screen screen = screenc::ParseScreen(TinyScreen(), "tiny.screen");
    Screen target;
    target.block = "plain";
    // The bare cells serve as the file. The row count then comes from the size, 320 / 160 = 2, and
    // the title stays empty because there is no record to supply it.
    screenc::ImportBin(screen.cells, target);
    EXPECT_EQ(target.rowCount, 2);
    EXPECT_EQ(target.cells, screen.cells);
    EXPECT_TRUE(target.title.empty());
}

// ---- the generated source ----

TEST(SourceFile, DefinesEachBlockFromItsCells) {
    // The block name tinyBlock becomes kTinyBlockCells for the array, sized at 2 rows * 160 bytes.
    Screen screen = screenc::ParseScreen(TinyScreen(), "tiny.screen");
    const std::string source = screenc::WriteSource({screen}, {"tiny.screen"});
    EXPECT_NE(source.find("Generated by screenc"), std::string::npos);
    EXPECT_NE(source.find("from tiny.screen"), std::string::npos);
    EXPECT_NE(source.find("#include \"appgen/screens/screens.h\""), std::string::npos);
    EXPECT_NE(source.find("constexpr std::uint8_t kTinyBlockCells[320] = {"), std::string::npos);
    EXPECT_NE(source.find("const pc::ScreenBlock tinyBlock{kTinyBlockCells, 2};"),
              std::string::npos);
    // Searching for the label together with the line after it ties each row's number to its own
    // data. Rows are labelled by their place on the screen, 20 and 21, not 0 and 1.
    EXPECT_NE(source.find("// row 21\n    0x20, 0x07,"), std::string::npos);
    EXPECT_NE(source.find("// row 20\n    0xC4, 0x08,"), std::string::npos);
}

} // namespace
