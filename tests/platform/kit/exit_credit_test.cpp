// The credit row as it reaches the user's terminal: text, colours in both depths, trimming.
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

struct Case {
    std::string_view name;
    std::uint8_t attribute;
    pc::ColourDepth depth;
    std::string_view expected;
};

TEST(ExitCredit, ColoursInBothDepths) {
    // ANSI orders red, green, blue as bits 0, 1, 2; the PC blue, green, red.
    const Case cases[] = {
        {"white", 0x0F, pc::ColourDepth::Ansi16, "\x1b[97;49mX\x1b[0m\r\n"},
        {"light grey", 0x07, pc::ColourDepth::Ansi16, "\x1b[37;49mX\x1b[0m\r\n"},
        {"dark grey", 0x08, pc::ColourDepth::Ansi16, "\x1b[90;49mX\x1b[0m\r\n"},
        {"blue", 0x01, pc::ColourDepth::Ansi16, "\x1b[34;49mX\x1b[0m\r\n"},
        {"red", 0x04, pc::ColourDepth::Ansi16, "\x1b[31;49mX\x1b[0m\r\n"},
        {"brown on cyan", 0x36, pc::ColourDepth::Ansi16, "\x1b[33;46mX\x1b[0m\r\n"},
        {"light cyan on blue", 0x1B, pc::ColourDepth::Ansi16, "\x1b[96;44mX\x1b[0m\r\n"},
        {"white 24-bit", 0x0F, pc::ColourDepth::TrueColour,
         "\x1b[38;2;255;255;255;49mX\x1b[0m\r\n"},
        {"brown on blue 24-bit", 0x16, pc::ColourDepth::TrueColour,
         "\x1b[38;2;170;85;0;48;2;0;0;170mX\x1b[0m\r\n"},
        {"blink bit ignored", 0x87, pc::ColourDepth::Ansi16, "\x1b[37;49mX\x1b[0m\r\n"},
    };
    for (const Case& c : cases) {
        pc::TextScreen text = BlankScreen();
        PutText(text, 0, 0, "X", c.attribute);
        std::string out;
        pc::EncodeTextRow(text, 0, c.depth, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(ExitCredit, ColourChangesOnlyWhereTheAttributeChangesAndBlanksAreTrimmed) {
    pc::TextScreen text = BlankScreen();
    PutText(text, 0, 0, "A", 0x0F);
    PutText(text, 1, 0, "r", 0x07);
    PutText(text, 2, 0, "t ", 0x08);
    PutText(text, 4, 0, "[TAVIK]", 0x08);
    PutText(text, 11, 0, "   ", 0x0F); // blanks in another colour are still trailing blanks
    std::string out;
    pc::EncodeTextRow(text, 0, pc::ColourDepth::Ansi16, out);
    EXPECT_EQ(out, "\x1b[97;49mA\x1b[37;49mr\x1b[90;49mt [TAVIK]\x1b[0m\r\n");
}

TEST(ExitCredit, CodePage437BecomesUtf8) {
    pc::TextScreen text = BlankScreen();
    PutText(text, 0, 0, "\x82\xB0\xDB\x01", 0x07);
    text.cells[static_cast<std::size_t>(pc::CellOffset(4, 0))] = 0; // an empty cell shows blank
    PutText(text, 5, 0, "!", 0x07);
    std::string out;
    pc::EncodeTextRow(text, 0, pc::ColourDepth::Ansi16, out);
    EXPECT_EQ(out, "\x1b[37;49m\xC3\xA9\xE2\x96\x91\xE2\x96\x88\xE2\x98\xBA !\x1b[0m\r\n");
}

TEST(ExitCredit, EmptyRowIsJustTheLineEnd) {
    const pc::TextScreen text = BlankScreen();
    std::string out;
    pc::EncodeTextRow(text, 0, pc::ColourDepth::TrueColour, out);
    EXPECT_EQ(out, "\x1b[0m\r\n");
}

TEST(ExitCredit, ColourDepthFollowsColorterm) {
    const struct {
        const char* value;
        pc::ColourDepth depth;
    } cases[] = {{"truecolor", pc::ColourDepth::TrueColour},
                 {"24bit", pc::ColourDepth::TrueColour},
                 {"yes", pc::ColourDepth::Ansi16},
                 {nullptr, pc::ColourDepth::Ansi16}};
    for (const auto& c : cases) {
        if (c.value == nullptr) {
            unsetenv("COLORTERM");
        } else {
            setenv("COLORTERM", c.value, 1);
        }
        EXPECT_EQ(pc::TerminalColourDepth(), c.depth) << (c.value ? c.value : "(unset)");
    }
    unsetenv("COLORTERM");
}

} // namespace
