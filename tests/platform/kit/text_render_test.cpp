// The text font and the text-screen renderer: blank, block and shade glyphs exact, box
// characters meeting at the edges of their cells, shade cells side by side and stacked,
// golden pixel rows of a small screen (a letter, a box corner joining its neighbour through
// the ninth column, a shade tiled 2x2, a half block), colours from the attribute, and the
// cursor's rows and blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kit/text_font.h"
#include "platform/kit/text_renderer.h"

namespace pc {
namespace {

using Picture = std::array<std::uint8_t, kTextPictureBytes>;

constexpr std::uint8_t kUnpainted = 0xEE; // no colour number: shows what the renderer left out
constexpr std::string_view kDigits = "0123456789ABCDEF?";

void PutCell(TextScreen& screen, int column, int row, std::uint8_t character,
             std::uint8_t attribute) {
    const auto cell = static_cast<std::size_t>(CellOffset(column, row));
    screen.cells[cell] = character;
    screen.cells[cell + 1] = attribute;
}

// A screen of blanks in light grey on black with the cursor hidden.
TextScreen BlankScreen() {
    TextScreen screen;
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column)
            PutCell(screen, column, row, ' ', kDefaultAttribute);
    screen.cursorShape = CursorShape::Hidden;
    return screen;
}

std::unique_ptr<Picture> Render(const TextScreen& screen, std::uint64_t retraceCount = 0) {
    auto picture = std::make_unique<Picture>();
    picture->fill(kUnpainted);
    RenderTextScreen(screen, retraceCount, *picture);
    return picture;
}

std::uint8_t PixelAt(const Picture& picture, int x, int y) {
    return picture[static_cast<std::size_t>(y * kTextPictureWidth + x)];
}

// Pixels x .. x + width - 1 of picture row y as hex digits of their colour numbers.
std::string PixelRow(const Picture& picture, int x, int y, int width) {
    std::string digits;
    for (int i = 0; i < width; ++i)
        digits += kDigits[std::min<std::size_t>(PixelAt(picture, x + i, y), 16)];
    return digits;
}

std::string SameColour(int width, std::uint8_t colour) {
    return std::string(static_cast<std::size_t>(width), kDigits[colour]);
}

// For a person to look at: colour number n as grey level 17 * n.
std::string WritePgm(const Picture& picture, const std::string& name) {
    const std::string path = std::string(TAVIK_TEST_OUTPUT) + "/" + name + "_actual.pgm";
    std::ofstream file(path, std::ios::binary);
    file << "P5\n" << kTextPictureWidth << " " << kTextPictureHeight << "\n255\n";
    for (const std::uint8_t value : picture)
        file.put(static_cast<char>(value < 16 ? value * 17 : 255));
    return path;
}

std::uint8_t GlyphByte(std::uint8_t character, int row) {
    return kTextFont[static_cast<std::size_t>(character) * kTextFontGlyphRows +
                     static_cast<std::size_t>(row)];
}

TEST(TextFont, BlankAndBlockGlyphsAreExact) {
    const struct {
        std::uint8_t character;
        std::uint8_t rows0to7;
        std::uint8_t rows8to15;
    } cases[] = {
        {0x00, 0x00, 0x00}, {0x20, 0x00, 0x00}, {0xFF, 0x00, 0x00}, {0xDB, 0xFF, 0xFF},
        {0xDC, 0x00, 0xFF}, {0xDF, 0xFF, 0x00}, {0xDD, 0xF0, 0xF0}, {0xDE, 0x0F, 0x0F},
    };
    for (const auto& c : cases)
        for (int row = 0; row < kTextFontGlyphRows; ++row)
            EXPECT_EQ(GlyphByte(c.character, row), row < 8 ? c.rows0to7 : c.rows8to15)
                << std::hex << int{c.character} << " row " << std::dec << row;
}

// The shades as the PC's font has them: two rows alternating down all 16, even rows first, a
// quarter, half and three quarters of the pixels lit; shown in a cell with the ninth column
// background, as every glyph outside 0xC0-0xDF.
TEST(TextFont, ShadesAlternateTwoRowsAndShowTheNinthColumnBlank) {
    const struct {
        std::uint8_t character;
        std::uint8_t evenRow;
        std::uint8_t oddRow;
        int litOfSixteen; // in one even and one odd row
    } cases[] = {
        {0xB0, 0x11, 0x44, 4},
        {0xB1, 0x55, 0xAA, 8},
        {0xB2, 0xDD, 0x77, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.character});
        EXPECT_EQ(std::popcount(c.evenRow) + std::popcount(c.oddRow), c.litOfSixteen);
        for (int row = 0; row < kTextFontGlyphRows; ++row) {
            const std::uint8_t expected = row % 2 == 0 ? c.evenRow : c.oddRow;
            EXPECT_EQ(GlyphByte(c.character, row), expected) << "row " << row;
            EXPECT_EQ(TextGlyphRow(c.character, row), expected << 1) << "shown row " << row;
        }
    }
}

// Each shade in a 2x2 block of cells, white on red: across the seam between two cells the
// ninth column is red, and down the seam between two rows of cells the rows keep alternating.
TEST(TextRender, ShadeCellsMeetAcrossABlankNinthColumnAndKeepAlternatingDown) {
    const struct {
        std::uint8_t character;
        std::string_view evenRows; // glyph rows 0, 2 ... 14 over two cells
        std::string_view oddRows;
    } cases[] = {
        {0xB0, "444F444F4444F444F4", "4F444F4444F444F444"},
        {0xB1, "4F4F4F4F44F4F4F4F4", "F4F4F4F44F4F4F4F44"},
        {0xB2, "FF4FFF4F4FF4FFF4F4", "4FFF4FFF44FFF4FFF4"},
    };
    constexpr int kFirstColumn = 20;
    constexpr int kFirstRow = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.character});
        TextScreen screen = BlankScreen();
        for (int row = kFirstRow; row < kFirstRow + 2; ++row)
            for (int column = kFirstColumn; column < kFirstColumn + 2; ++column)
                PutCell(screen, column, row, c.character, 0x4F);
        const auto picture = Render(screen);
        const int x = kFirstColumn * kTextCellWidth;
        const int top = kFirstRow * kTextCellHeight;
        for (int y = top; y < top + 2 * kTextCellHeight; ++y)
            EXPECT_EQ(PixelRow(*picture, x, y, 2 * kTextCellWidth),
                      (y - top) % 2 == 0 ? c.evenRows : c.oddRows)
                << "glyph row " << (y - top) % kTextCellHeight << " of cell row "
                << (y - top) / kTextCellHeight;
        EXPECT_EQ(PixelRow(*picture, x - 1, top, 1), "0") << "the cell to the left";
        EXPECT_EQ(PixelRow(*picture, x + 2 * kTextCellWidth, top, 1), "0") << "to the right";
    }
}

// Box characters by the lines that leave the cell: up, down, left, right; 0 none, 1 single,
// 2 double. Single lines run on row 7 and column 4, double ones on rows 6 and 9 and columns 2
// and 6; a cell shows 9 columns, the ninth being the one that meets the next cell.
TEST(TextFont, BoxCharactersMeetTheirNeighboursAtTheSameRowsAndColumns) {
    const struct {
        std::uint8_t character;
        const char* arms; // up, down, left, right
    } cases[] = {
        {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"}, {0xB7, "0210"},
        {0xB8, "0120"}, {0xB9, "2220"}, {0xBA, "2200"}, {0xBB, "0220"}, {0xBC, "2020"},
        {0xBD, "2010"}, {0xBE, "1020"}, {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"},
        {0xC2, "0111"}, {0xC3, "1101"}, {0xC4, "0011"}, {0xC5, "1111"}, {0xC6, "1102"},
        {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"}, {0xCB, "0222"},
        {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"}, {0xCF, "1022"}, {0xD0, "2011"},
        {0xD1, "0122"}, {0xD2, "0211"}, {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"},
        {0xD6, "0201"}, {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},
    };
    // Bit masks over the 9 columns (bit 8 the leftmost) and over the 16 rows (bit 0 row 0).
    constexpr std::uint16_t kColumnsOf[3] = {0, 1u << (8 - 4), (1u << (8 - 2)) | (1u << (8 - 6))};
    constexpr std::uint16_t kRowsOf[3] = {0, 1u << 7, (1u << 6) | (1u << 9)};
    constexpr std::uint16_t kLineRows = (1u << 6) | (1u << 7) | (1u << 9);
    constexpr std::uint16_t kLineColumns = kColumnsOf[1] | kColumnsOf[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.character} << " " << c.arms);
        const auto kind = [&](int arm) { return c.arms[arm] - '0'; };
        std::uint16_t leftRows = 0;
        std::uint16_t rightRows = 0;
        for (int row = 0; row < kTextFontGlyphRows; ++row) {
            const std::uint16_t bits = TextGlyphRow(c.character, row);
            if (bits & (1u << 8)) leftRows |= static_cast<std::uint16_t>(1u << row);
            if (bits & 1u) rightRows |= static_cast<std::uint16_t>(1u << row);
            if ((kLineRows & (1u << row)) == 0) {
                EXPECT_EQ(bits & ~kLineColumns, 0) << "pixels off the lines in row " << row;
            }
        }
        EXPECT_EQ(TextGlyphRow(c.character, 0), kColumnsOf[kind(0)]);
        EXPECT_EQ(TextGlyphRow(c.character, kTextFontGlyphRows - 1), kColumnsOf[kind(1)]);
        EXPECT_EQ(leftRows, kRowsOf[kind(2)]);
        EXPECT_EQ(rightRows, kRowsOf[kind(3)]);
    }
}

// A small screen with one of each kind of glyph that has to be exact, in several colours.
class TextRenderTest : public testing::Test {
  protected:
    void SetUp() override {
        screen = BlankScreen();
        PutCell(screen, 0, 0, 'A', 0x1E);  // yellow on blue
        PutCell(screen, 2, 0, 0xDA, 0x07); // corner, line on to the right
        PutCell(screen, 3, 0, 0xC4, 0x07);
        for (int row = 0; row < 2; ++row)
            for (int column = 5; column < 7; ++column) PutCell(screen, column, row, 0xB1, 0x4F);
        PutCell(screen, 8, 0, 0xDC, 0x0C);  // lower half block, light red
        PutCell(screen, 9, 0, 0xDB, 0x0A);  // full block, 9 columns wide
        PutCell(screen, 10, 0, 0x08, 0x0A); // inverse bullet: ninth column background
    }
    TextScreen screen;
};

TEST_F(TextRenderTest, GoldenPixelRows) {
    const auto picture = Render(screen);
    const struct {
        const char* what;
        int x, y;
        std::string_view pixels;
    } cases[] = {
        {"A row 2", 0, 2, "111E11111"},
        {"A row 4", 0, 4, "1EE1EE111"},
        {"A row 7", 0, 7, "EEEEEEE11"},
        {"A row 12", 0, 12, "111111111"},
        {"corner and line row 6", 18, 6, "000000000000000000"},
        {"corner and line row 7", 18, 7, "000077777777777777"},
        {"corner and line row 8", 18, 8, "000070000000000000"},
        {"shade row 14 over two cells", 45, 14, "4F4F4F4F44F4F4F4F4"},
        {"shade row 15", 45, 15, "F4F4F4F44F4F4F4F44"},
        {"shade row 0 of the next row of cells", 45, 16, "4F4F4F4F44F4F4F4F4"},
        {"shade row 1 of the next row of cells", 45, 17, "F4F4F4F44F4F4F4F44"},
        {"half block, full block, inverse bullet row 7", 72, 7, "000000000AAAAAAAAAA00000AA0"},
        {"row 8", 72, 8, "CCCCCCCCCAAAAAAAAAA00000AA0"},
        {"row 15", 72, 15, "CCCCCCCCCAAAAAAAAAAAAAAAAA0"},
    };
    bool same = true;
    for (const auto& c : cases) {
        const std::string actual = PixelRow(*picture, c.x, c.y, static_cast<int>(c.pixels.size()));
        EXPECT_EQ(actual, c.pixels) << c.what;
        same = same && actual == c.pixels;
    }
    if (!same) ADD_FAILURE() << "picture in " << WritePgm(*picture, "text_render_golden");
}

TEST_F(TextRenderTest, EveryPixelIsAColourNumber) {
    const auto picture = Render(screen);
    EXPECT_EQ(std::count_if(picture->begin(), picture->end(),
                            [](std::uint8_t value) { return value > 15; }),
              0);
}

TEST_F(TextRenderTest, ColoursComeFromTheAttribute) {
    const struct {
        std::uint8_t attribute;
        std::uint8_t foreground;
        std::uint8_t background;
    } cases[] = {
        {0x07, 7, 0},  {0x1E, 14, 1}, {0x70, 0, 7},
        {0x4F, 15, 4}, {0xF9, 9, 7}, // bit 7 is no background bit
        {0x80, 0, 0},
    };
    for (const auto& c : cases) {
        PutCell(screen, 40, 12, 0xDC, c.attribute); // rows 0-7 background, 8-15 foreground
        const auto picture = Render(screen);
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{c.attribute});
        EXPECT_EQ(PixelRow(*picture, 360, 192, 9), SameColour(9, c.background));
        EXPECT_EQ(PixelRow(*picture, 360, 207, 9), SameColour(9, c.foreground));
    }
}

// The blink clock the hosts wait by: from any retrace count, the blink stays as it is up to the
// edge NextCursorBlinkEdge names and turns exactly there, 16 retraces apart.
TEST(CursorBlink, TheNextEdgeIsWhereTheBlinkTurns) {
    for (std::uint64_t count = 0; count < 100; ++count) {
        SCOPED_TRACE(count);
        const std::uint64_t edge = NextCursorBlinkEdge(count);
        ASSERT_GT(edge, count);
        ASSERT_LE(edge - count, kCursorBlinkRetraces);
        for (std::uint64_t between = count; between < edge; ++between)
            ASSERT_EQ(CursorBlinkOn(between), CursorBlinkOn(count));
        ASSERT_NE(CursorBlinkOn(edge), CursorBlinkOn(count));
    }
    EXPECT_EQ(NextCursorBlinkEdge(0), 16u);
    EXPECT_EQ(NextCursorBlinkEdge(16), 32u);
    EXPECT_EQ(NextCursorBlinkEdge((1ull << 40) + 5), (1ull << 40) + 16);
}

// The cursor takes glyph rows 13 and 14 of its cell, all 9 columns, in the cell's foreground,
// for 16 retraces out of 32; every other pixel is what the screen shows without it.
TEST_F(TextRenderTest, CursorRowsAndBlink) {
    const struct {
        CursorShape shape;
        int column, row; // 1-based, as the screen holds them
        std::uint64_t retraceCount;
        bool shown;
    } cases[] = {
        {CursorShape::Normal, 1, 1, 0, true},
        {CursorShape::Normal, 1, 1, 15, true},
        {CursorShape::Normal, 1, 1, 16, false},
        {CursorShape::Normal, 1, 1, 31, false},
        {CursorShape::Normal, 1, 1, 32, true},
        {CursorShape::Normal, 80, 25, 48, false},
        {CursorShape::Normal, 80, 25, (1ull << 40) + 5, true},
        {CursorShape::Hidden, 1, 1, 0, false},
        {CursorShape::Normal, 0, 1, 0, false}, // off the screen: nowhere
        {CursorShape::Normal, 81, 25, 0, false},
        {CursorShape::Normal, 1, 26, 0, false},
    };
    PutCell(screen, 79, 24, 'g', 0x2B); // a descender under the cursor
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cursor " << c.column << "," << c.row << " at retrace " << c.retraceCount);
        screen.cursorShape = c.shape;
        screen.cursorColumn = c.column;
        screen.cursorRow = c.row;
        TextScreen hidden = screen;
        hidden.cursorShape = CursorShape::Hidden;
        const auto picture = Render(screen, c.retraceCount);
        const auto expected = Render(hidden, c.retraceCount);
        EXPECT_EQ(TextCursorShown(screen, c.retraceCount), c.shown);
        if (c.shown) {
            const auto cell = static_cast<std::size_t>(CellOffset(c.column - 1, c.row - 1));
            const std::uint8_t foreground = screen.cells[cell + 1] & 0x0F;
            for (int glyphRow = kCursorFirstRow; glyphRow <= kCursorLastRow; ++glyphRow) {
                const int y = (c.row - 1) * kTextCellHeight + glyphRow;
                const int x = (c.column - 1) * kTextCellWidth;
                std::fill_n(expected->begin() + y * kTextPictureWidth + x, kTextCellWidth,
                            foreground);
            }
        }
        EXPECT_TRUE(*picture == *expected);
    }
}

// A host that redraws single cells gets the same pixels as a whole render, cursor included.
TEST_F(TextRenderTest, OneCellAsTheWholeScreenDrawsIt) {
    screen.cursorShape = CursorShape::Normal;
    screen.cursorColumn = 4;
    screen.cursorRow = 1;
    const auto whole = Render(screen, 3);
    auto cells = std::make_unique<Picture>();
    cells->fill(kUnpainted);
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column)
            RenderTextCell(screen, column, row, 3, *cells);
    EXPECT_TRUE(*cells == *whole);
}

} // namespace
} // namespace pc
