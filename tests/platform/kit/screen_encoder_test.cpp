// Screen encoder: what its bytes make a terminal (libvterm) show, the byte cost of the
// editing steps, the colour rule in both modes, and that cell content never becomes a
// control byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/kit/screen_encoder.h"
#include "tests/support/vterm_view.h"

namespace pc {
namespace {

constexpr std::uint8_t kFrameAttribute = 0x1F; // white on blue
constexpr std::uint8_t kFieldAttribute = 0x70; // black on light grey
constexpr std::uint8_t kBarAttribute = 0x4E;   // yellow on red
constexpr int kFieldColumn = 20;               // 1-based
constexpr int kFieldRow = 12;

void Put(TextScreen& screen, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const auto offset = static_cast<std::size_t>(CellOffset(column - 1, row - 1));
    screen.cells[offset] = character;
    screen.cells[offset + 1] = attribute;
}

void PutText(TextScreen& screen, int column, int row, std::string_view text,
             std::uint8_t attribute) {
    for (const char c : text) Put(screen, column++, row, static_cast<std::uint8_t>(c), attribute);
}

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
    for (int i = 0; i < 20; ++i) Put(screen, kFieldColumn + i, kFieldRow, 0, kFieldAttribute);
    screen.cursorColumn = kFieldColumn;
    screen.cursorRow = kFieldRow;
    return screen;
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
        view.Feed(bytes);
        return bytes;
    }
    void ExpectShows(const TextScreen& screen) {
        EXPECT_EQ(
            test::CompareWithScreen(view, screen, options.colourMode == ColourMode::TrueColour),
            "");
        if (screen.cursorShape == CursorShape::Normal) {
            EXPECT_EQ(view.CursorColumn() + 1, screen.cursorColumn);
            EXPECT_EQ(view.CursorRow() + 1, screen.cursorRow);
        }
    }
};

const EncoderOptions kModes[] = {
    {ColourMode::Ansi16, true},
    {ColourMode::TrueColour, true},
    {ColourMode::Ansi16, false},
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

TEST(ScreenEncoder, NothingChangedWritesNothing) {
    Terminal terminal;
    const TextScreen screen = FormPage();
    terminal.Present(screen);
    EXPECT_EQ(terminal.Present(screen), "");
}

// The field editor's steps, in order, with the bytes each may cost.
TEST(ScreenEncoder, EditingStepsCostFewBytes) {
    for (const EncoderOptions& options : kModes) {
        Terminal terminal{options};
        TextScreen screen = FormPage();
        terminal.Present(screen);

        Put(screen, kFieldColumn, kFieldRow, 'a', kFieldAttribute); // type "a"
        screen.cursorColumn = kFieldColumn + 1;
        EXPECT_EQ(terminal.Present(screen), "a");
        Put(screen, kFieldColumn + 1, kFieldRow, 'b', kFieldAttribute); // type "b"
        screen.cursorColumn = kFieldColumn + 2;
        EXPECT_EQ(terminal.Present(screen), "b");

        screen.cursorColumn = kFieldColumn + 1; // Left
        EXPECT_EQ(terminal.Present(screen), "\b");
        screen.cursorColumn = kFieldColumn + 2; // Right over "b"
        EXPECT_LE(terminal.Present(screen).size(), 3u);

        Put(screen, kFieldColumn + 1, kFieldRow, ' ', kFieldAttribute); // Backspace
        screen.cursorColumn = kFieldColumn + 1;
        EXPECT_EQ(terminal.Present(screen), "\b \b");
        terminal.ExpectShows(screen);
    }
}

TEST(ScreenEncoder, RightOverAnyCellCostsAtMostThree) {
    Terminal terminal;
    TextScreen screen = FormPage();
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
        Terminal terminal{{ColourMode::Ansi16, erase}};
        terminal.Present(menu(0));
        const std::string bytes = terminal.Present(menu(1));
        EXPECT_LE(bytes.size(), 100u) << (erase ? "erase" : "no erase");
        terminal.ExpectShows(menu(1));
    }
}

TEST(ScreenEncoder, SixteenColourRule) {
    // DOS colour n -> ANSI colour with bits 0 and 2 swapped; bright as 90-97.
    const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    const int backgrounds[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    for (int colour = 0; colour < 16; ++colour) {
        FrameBytes out;
        const auto attribute = static_cast<std::uint8_t>(colour | ((colour & 7) << 4));
        AppendAttributeColours(attribute, ColourMode::Ansi16, out);
        EXPECT_EQ(out.View(), "\x1b[0;" + std::to_string(foregrounds[colour]) + ";" +
                                  std::to_string(backgrounds[colour & 7]) + "m");
    }
}

TEST(ScreenEncoder, TrueColourUsesTheVgaPalette) {
    FrameBytes out;
    AppendAttributeColours(0x16, ColourMode::TrueColour, out); // brown on blue
    EXPECT_EQ(out.View(), "\x1b[0;38;2;170;85;0;48;2;0;0;170m");
    EXPECT_EQ(kTextPalette[6], (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(kTextPalette[8], (Rgb{0x55, 0x55, 0x55}));
    EXPECT_EQ(kTextPalette[15], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(ScreenEncoder, ModesFromEnvironment) {
    EXPECT_EQ(ColourModeFromEnvironment("truecolor"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFromEnvironment("24bit"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFromEnvironment(nullptr), ColourMode::Ansi16);
    EXPECT_EQ(ColourModeFromEnvironment("yes"), ColourMode::Ansi16);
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
            Put(screen, i % kTextColumns + 1, i / kTextColumns + 1,
                static_cast<std::uint8_t>(i & 0xFF),
                static_cast<std::uint8_t>((i / 256 * 37 + i) & 0x7F));
        }
        const std::string bytes = terminal.Present(screen);
        terminal.ExpectShows(screen);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes[i]);
            if (byte == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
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
        std::mt19937 random(1234);
        Terminal terminal{options};
        TextScreen screen = FormPage();
        const std::uint8_t characters[] = {' ', 0, 0xFF, 'a', 'Z', 0xC4, 0xDB, 0x01, 0x1B, 0x7F};
        for (int frameIndex = 0; frameIndex < 300; ++frameIndex) {
            const int edits = static_cast<int>(random() % 40);
            for (int e = 0; e < edits; ++e) {
                const int column = static_cast<int>(random() % kTextColumns) + 1;
                const int row = static_cast<int>(random() % kTextRows) + 1;
                const int length = static_cast<int>(random() % 30) + 1;
                const auto character = characters[random() % std::size(characters)];
                const auto attribute = static_cast<std::uint8_t>(random() % 0x80);
                for (int i = 0; i < length && column + i <= kTextColumns; ++i) {
                    Put(screen, column + i, row, character, attribute);
                }
            }
            screen.cursorColumn = static_cast<int>(random() % (kTextColumns + 1)) + 1; // 81 too
            screen.cursorRow = static_cast<int>(random() % kTextRows) + 1;
            screen.cursorShape = random() % 4 == 0 ? CursorShape::Hidden : CursorShape::Normal;
            terminal.Present(screen);
            if (screen.cursorColumn > kTextColumns) {
                EXPECT_EQ(test::CompareWithScreen(terminal.view, screen,
                                                  options.colourMode == ColourMode::TrueColour),
                          "");
            } else {
                terminal.ExpectShows(screen);
            }
            EXPECT_EQ(terminal.view.cursorVisible, screen.cursorShape == CursorShape::Normal);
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
    terminal.view.Feed("\x1b[28;90Hjunk\x1b[5;5Hjunk");
    ForgetShownTerminal(terminal.shown);
    terminal.Present(screen);
    terminal.ExpectShows(screen);
    EXPECT_EQ(terminal.view.RowText(27), "");
}

TEST(ScreenEncoder, TextRowsForTheUsersScreen) {
    TextScreen screen;
    Fill(screen, ' ', 0x07);
    PutText(screen, 1, 1, "Tavik", 0x0E);
    PutText(screen, 6, 1, " rules", 0x07);
    PutText(screen, 1, 3, "\x82t\xe9", 0x1F);
    FrameBytes out;
    EncodeTextRows(screen, 3, ColourMode::Ansi16, out);
    EXPECT_EQ(out.View(), "\x1b[0;93;40mTavik\x1b[0;37;40m rules\x1b[0m\r\n"
                          "\r\n"
                          "\x1b[0;97;44m\xc3\xa9t\xce\x98\x1b[0m\r\n");
}

} // namespace
} // namespace pc
