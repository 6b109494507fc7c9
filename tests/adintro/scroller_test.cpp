// The message scroller: the message's shape, the glyph columns it draws, the positions over
// the first and later cycles of whole frame-loop passes, and the band it leaves behind.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "intro_fixture.h"

namespace adintro_test {
namespace {

std::string MessageText() {
    std::string text;
    for (int i = 1; i <= adintro::scrollMessage[0]; ++i) {
        text += static_cast<char>(adintro::scrollMessage[static_cast<std::size_t>(i)]);
    }
    return text;
}

// Column colours (rows 189-196) for a position, from the font and the message text.
std::array<std::uint8_t, 8> ExpectedColumn(int position) {
    std::array<std::uint8_t, 8> column{};
    const std::string text = MessageText();
    if (position < 1 || position > 8 * static_cast<int>(text.size())) return column;
    const auto code =
        static_cast<unsigned char>(text[static_cast<std::size_t>((position - 1) / 8)]);
    const int bit = 7 - (position - 1) % 8;
    for (int r = 0; r < 8; ++r) {
        const bool set = (pc::RomFont[code * 8u + static_cast<unsigned>(r)] >> bit) & 1;
        column[static_cast<std::size_t>(r)] = set ? static_cast<std::uint8_t>(16 + r) : 0;
    }
    return column;
}

class ScrollerTest : public IntroTest {
  protected:
    std::array<std::uint8_t, 8> Column(int x) {
        std::array<std::uint8_t, 8> column{};
        for (int r = 0; r < 8; ++r) column[static_cast<std::size_t>(r)] = Pixel(x, 189 + r);
        return column;
    }
};

TEST(MessageTest, HasTheAdvertisementsShape) {
    const std::string text = MessageText();
    ASSERT_EQ(text.size(), 255u);
    for (const char c : text) ASSERT_TRUE(c >= 32 && c <= 126) << int(c);
    EXPECT_EQ(text.substr(232), std::string(23, ' '));
    EXPECT_NE(text[231], ' ');
    std::vector<std::string> items;
    std::string_view rest(text.data(), 232);
    for (std::size_t at; (at = rest.find(" - ")) != std::string_view::npos;) {
        items.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 3);
    }
    items.emplace_back(rest);
    ASSERT_EQ(items.size(), 11u);
    // (AAA)PPP-NNNN
    const std::string& phone = items[1];
    ASSERT_EQ(phone.size(), 13u);
    for (std::size_t i = 0; i < phone.size(); ++i) {
        const char expected = std::string_view("(000)000-0000")[i];
        if (expected == '0')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(phone[i])));
        else
            EXPECT_EQ(phone[i], expected);
    }
    // title: handle [group/group]
    for (const std::string& staff : {items[9], items[10]}) {
        const std::size_t colon = staff.find(": ");
        const std::size_t open = staff.find(" [");
        ASSERT_NE(colon, std::string::npos) << staff;
        ASSERT_NE(open, std::string::npos) << staff;
        EXPECT_LT(colon, open);
        EXPECT_EQ(staff.back(), ']');
        EXPECT_EQ(staff.find(' ', colon + 2), open) << "one-word handle: " << staff;
    }
    EXPECT_NE(items[9].find(adintro::kAuthorHandle), std::string::npos);
}

TEST_F(ScrollerTest, GlyphTableHoldsTheRomFontAndNothingAbove127) {
    adintro::LoadGlyphTable();
    for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(adintro::glyphTable[i], pc::RomFont[i]);
    for (std::size_t i = 1024; i < adintro::glyphTable.size(); ++i)
        ASSERT_EQ(adintro::glyphTable[i], 0);
}

TEST_F(ScrollerTest, ColumnsMapBitsLeftmostFirstAndRowsToShades) {
    // Glyph of the first character: row r has only bit r - 1 set, so column k lights row 8 - k.
    const std::size_t glyph = adintro::scrollMessage[1] * 8u;
    for (std::size_t r = 0; r < 8; ++r)
        adintro::glyphTable[glyph + r] = static_cast<std::uint8_t>(1u << r);
    for (int position = 1; position <= 8; ++position) {
        adintro::DrawScrollColumn(static_cast<std::int16_t>(position));
        for (int r = 1; r <= 8; ++r) {
            const bool lit = r == 9 - position; // k = position - 1, bit 7 - k, row r = bit + 1
            EXPECT_EQ(Pixel(319, 188 + r), lit ? 15 + r : 0)
                << "position " << position << " row " << r;
        }
    }
    for (const int empty : {0, 2041, 2042, 32767}) {
        for (int r = 0; r < 8; ++r) Pixel(319, 189 + r) = 99;
        adintro::DrawScrollColumn(static_cast<std::int16_t>(empty));
        EXPECT_EQ(Column(319), (std::array<std::uint8_t, 8>{})) << "position " << empty;
    }
}

TEST_F(ScrollerTest, PositionsOverTwoCyclesOfWholePasses) {
    adintro::StartUp();
    std::vector<int> drawn; // the positions the steps draw, in order
    // First cycle: passes draw 0 and 1 ... 2040 and 2041, then the position is back to 1.
    for (int pass = 1; pass <= 1021; ++pass) {
        adintro::RunPass();
        drawn.push_back(2 * pass - 2);
        drawn.push_back(2 * pass - 1);
        ASSERT_EQ(adintro::scrollPosition, pass == 1021 ? 1 : 2 * pass) << "pass " << pass;
        ASSERT_EQ(Column(319), ExpectedColumn(2 * pass - 1)) << "pass " << pass;
        ASSERT_EQ(Column(318), ExpectedColumn(2 * pass - 2)) << "pass " << pass;
    }
    // Later cycles: 1 and 2 ... 2039 and 2040, 1020 passes each.
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int pass = 1; pass <= 1020; ++pass) {
            adintro::RunPass();
            drawn.push_back(2 * pass - 1);
            drawn.push_back(2 * pass);
            ASSERT_EQ(adintro::scrollPosition, pass == 1020 ? 1 : 2 * pass + 1) << "pass " << pass;
        }
    }
    // The band holds the last 320 columns drawn, oldest at the left.
    for (int x = 0; x < 320; ++x) {
        const int position = drawn[drawn.size() - 320 + static_cast<std::size_t>(x)];
        ASSERT_EQ(Column(x), ExpectedColumn(position)) << "column " << x;
    }
    // The message's tail is still on the band when its start comes back: the 23 blanks are
    // 184 columns, fewer than the band's 320.
    EXPECT_EQ(drawn.back(), 2040);
}

TEST_F(ScrollerTest, FirstStepDrawsAnEmptyColumn) {
    adintro::StartUp();
    adintro::LoadGlyphTable();
    for (int r = 0; r < 8; ++r) Pixel(319, 189 + r) = 7;
    adintro::ScrollStep();
    EXPECT_EQ(Column(319), (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(Column(318), (std::array<std::uint8_t, 8>{7, 7, 7, 7, 7, 7, 7, 7}));
    adintro::ScrollStep();
    EXPECT_EQ(Column(319), ExpectedColumn(1));
    EXPECT_EQ(adintro::scrollPosition, 2);
}

TEST_F(ScrollerTest, BandStaysInRows189To196) {
    adintro::StartUp();
    for (int pass = 0; pass < 600; ++pass) adintro::RunPass();
    for (int x = 0; x < 320; ++x) {
        for (const int y : {188, 197, 198, 199}) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
        for (int r = 1; r <= 8; ++r) {
            const std::uint8_t pixel = Pixel(x, 188 + r);
            ASSERT_TRUE(pixel == 0 || pixel == 15 + r) << x << " row " << r << " " << int(pixel);
        }
    }
}

} // namespace
} // namespace adintro_test
