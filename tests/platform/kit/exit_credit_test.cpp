// The credit row as it reaches the user's terminal: text and colours in each tier, with every
// background sent so that it reads the same on a light terminal; trimming; CP437 as UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/kit/exit_credit.h"

namespace {

void PutText(pc::TextScreen& text, int column, int row, std::string_view bytes,
             std::uint8_t attribute) {
    for (char byte : bytes) {
        const auto cell = static_cast<std::size_t>(pc::CellOffset(column++, row));
        text.cells[cell] = static_cast<std::uint8_t>(byte);
        text.cells[cell + 1] = attribute;
    }
}

pc::TextScreen BlankScreen() {
    pc::TextScreen text{};
    for (int row = 0; row < pc::kTextRows; ++row)
        PutText(text, 0, row, std::string(pc::kTextColumns, ' '), 0x07);
    return text;
}

std::string Credit(const pc::TextScreen& text, pc::ColourTier tier) {
    pc::FrameBytes out;
    pc::EncodeCreditLine(text, tier, out);
    return std::string(out.View());
}

// White, light grey and dark grey on black, as the intro's credit is; the blink bit is never
// read; blanks in another colour at the end are still trailing blanks.
TEST(ExitCredit, ColoursInEachTierOnARealBlackBackground) {
    pc::TextScreen text = BlankScreen();
    PutText(text, 0, 0, "A", 0x0F);
    PutText(text, 1, 0, "r", 0x87);
    PutText(text, 2, 0, "t [", 0x08);
    PutText(text, 5, 0, "T", 0x1B);
    PutText(text, 6, 0, "   ", 0x4F);
    const struct {
        pc::ColourTier tier;
        std::string_view expected;
    } cases[] = {
        {pc::ColourTier::Ansi16,
         "\x1b[0;97;40mA\x1b[0;37;40mr\x1b[0;90;40mt [\x1b[0;96;44mT\x1b[0m\r\n"},
        {pc::ColourTier::Xterm256,
         "\x1b[0;38;5;231;48;5;16mA\x1b[0;38;5;248;48;5;16mr"
         "\x1b[0;38;5;240;48;5;16mt [\x1b[0;38;5;87;48;5;19mT\x1b[0m\r\n"},
        {pc::ColourTier::TrueColour,
         "\x1b[0;38;2;255;255;255;48;2;0;0;0mA\x1b[0;38;2;170;170;170;48;2;0;0;0mr"
         "\x1b[0;38;2;85;85;85;48;2;0;0;0mt [\x1b[0;38;2;85;255;255;48;2;0;0;170mT\x1b[0m\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Credit(text, c.tier), c.expected) << static_cast<int>(c.tier);
    }
}

TEST(ExitCredit, CodePage437BecomesUtf8) {
    pc::TextScreen text = BlankScreen();
    PutText(text, 0, 0, "\x82\xB0\xDB\x01", 0x07);
    text.cells[static_cast<std::size_t>(pc::CellOffset(4, 0))] = 0; // an empty cell shows blank
    PutText(text, 5, 0, "!", 0x07);
    EXPECT_EQ(Credit(text, pc::ColourTier::Ansi16),
              "\x1b[0;37;40m\xC3\xA9\xE2\x96\x91\xE2\x96\x88\xE2\x98\xBA !\x1b[0m\r\n");
}

TEST(ExitCredit, EmptyRowIsJustTheLineEnd) {
    EXPECT_EQ(Credit(BlankScreen(), pc::ColourTier::TrueColour), "\r\n");
}

} // namespace
