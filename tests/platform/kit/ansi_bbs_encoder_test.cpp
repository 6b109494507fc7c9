// The row encoder in the ANSI-BBS profile and the CP437 charset, read back by a strict model
// of an ANSI.SYS-era terminal (tests/support/ansi_bbs_terminal.h): every frame shows the
// machine's screen there with nothing the profile leaves out, no scroll and no cell byte that
// the terminal acts on; the typing steps stay as cheap as in the other profile. Also the
// charset rule and the CP437 byte of every cell.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "platform/kit/output_profile.h"
#include "platform/kit/screen_encoder.h"
#include "tests/support/ansi_bbs_terminal.h"

namespace pc {
namespace {

constexpr std::uint8_t kFrameAttribute = 0x1F; // white on blue
constexpr std::uint8_t kDimAttribute = 0x13;   // cyan on blue
constexpr std::uint8_t kFieldAttribute = 0x17; // light grey on blue, as the field editor's
constexpr int kFieldColumn = 20;               // 1-based
constexpr int kFieldRow = 12;

void Put(TextScreen& screen, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const auto offset = static_cast<std::size_t>(CellOffset(column - 1, row - 1));
    screen.cells[offset] = character;
    screen.cells[offset + 1] = attribute;
}

// A framed blue page whose text alternates bright and dim foregrounds (bold on and off), a
// black row 25 and a field.
TextScreen FormPage() {
    TextScreen screen;
    for (int row = 1; row <= kTextRows - 1; ++row)
        for (int column = 1; column <= kTextColumns; ++column)
            Put(screen, column, row, column == 1 || column == kTextColumns ? 0xBA : ' ',
                kFrameAttribute);
    for (int column = 1; column <= kTextColumns; ++column) {
        Put(screen, column, 1, 0xCD, kFrameAttribute);
        Put(screen, column, kTextRows, ' ', kDefaultAttribute);
    }
    const std::string_view words[] = {"Alias:", "Real", "Name:", "Group:", "Ansi", "VGA"};
    int column = 4;
    for (std::size_t i = 0; i < std::size(words); ++i) {
        for (const char c : words[i])
            Put(screen, column++, 5, static_cast<std::uint8_t>(c),
                i % 2 == 0 ? kFrameAttribute : kDimAttribute);
        ++column;
    }
    for (int i = 0; i < 20; ++i) Put(screen, kFieldColumn + i, kFieldRow, 0, kFieldAttribute);
    screen.cursorColumn = kFieldColumn;
    screen.cursorRow = kFieldRow;
    return screen;
}

struct Terminal {
    EncoderOptions options{ColourTier::Ansi16, true, kTextRows, Charset::Cp437, Profile::AnsiBbs};
    ShownTerminal shown{};
    FrameBytes out{};
    test::AnsiBbsTerminal model{};

    std::string Present(const TextScreen& screen) {
        out.Clear();
        EncodeFrame(screen, shown, options, out);
        EXPECT_FALSE(out.overflowed);
        std::string bytes(out.View());
        model.Feed(bytes);
        return bytes;
    }
    void ExpectShows(const TextScreen& screen) {
        EXPECT_EQ(model.error, "");
        EXPECT_EQ(model.scrolls, 0);
        EXPECT_EQ(model.Compare(screen, options.shownRows), "");
        EXPECT_EQ(model.cursorVisible, screen.cursorShape == CursorShape::Normal);
        if (screen.cursorShape == CursorShape::Normal && screen.cursorColumn <= kTextColumns) {
            EXPECT_EQ(model.column + 1, screen.cursorColumn);
            EXPECT_EQ(model.row + 1, screen.cursorRow);
        }
    }
};

TEST(AnsiBbsProfile, CharsetFromOptionAndProfile) {
    struct Case {
        std::optional<Charset> option;
        Profile profile;
        Charset charset;
    };
    const Case cases[] = {
        {std::nullopt, Profile::Xterm, Charset::Utf8},
        {std::nullopt, Profile::AnsiBbs, Charset::Cp437},
        {Charset::Cp437, Profile::Xterm, Charset::Cp437},
        {Charset::Utf8, Profile::AnsiBbs, Charset::Utf8},
        {Charset::Cp437, Profile::AnsiBbs, Charset::Cp437},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseCharset(c.option, c.profile), c.charset);
    Charset parsed{};
    EXPECT_TRUE(ParseCharset("cp437", parsed) && parsed == Charset::Cp437);
    EXPECT_TRUE(ParseCharset("utf8", parsed) && parsed == Charset::Utf8);
    EXPECT_FALSE(ParseCharset("latin1", parsed));
    EXPECT_FALSE(ParseCharset("UTF-8", parsed));
}

TEST(AnsiBbsProfile, Cp437ByteOfEveryCell) {
    struct Case {
        std::uint8_t character;
        char xterm;   // elsewhere: the nearest ASCII for the pictures
        char ansiBbs; // on an ANSI-BBS terminal: the picture's own byte where it is shown
    };
    const Case cases[] = {
        {0x01, 'o', '\x01'}, {0x07, '.', '.'},    {0x08, '#', '#'},    {0x0A, '#', '#'},
        {0x0D, 'd', 'd'},    {0x0E, 'd', '\x0E'}, {0x10, '>', '\x10'}, {0x1B, '<', '<'},
        {0x1F, 'v', '\x1F'}, {0x7F, '^', '\x7F'}, {'A', 'A', 'A'},     {0xC4, '\xC4', '\xC4'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437CellByte(c.character, Profile::Xterm), c.xterm) << int{c.character};
        EXPECT_EQ(Cp437CellByte(c.character, Profile::AnsiBbs), c.ansiBbs) << int{c.character};
    }
    for (int character = 0; character < 256; ++character) {
        const auto xterm = static_cast<std::uint8_t>(
            Cp437CellByte(static_cast<std::uint8_t>(character), Profile::Xterm));
        EXPECT_TRUE(xterm >= 0x20 && xterm != 0x7F) << character;
    }
}

TEST(AnsiBbsProfile, FirstFrameShowsTheScreen) {
    Terminal terminal;
    const TextScreen screen = FormPage();
    // The model fails on anything outside the profile: the alternate screen, 90-97, ECH, CSI C
    // and D, the cursor style, synchronized updates.
    terminal.Present(screen);
    terminal.ExpectShows(screen);
    EXPECT_EQ(terminal.Present(screen), "") << "nothing changed, nothing sent";
}

// The field editor's steps with the bytes each may cost; a typed letter is its own byte.
TEST(AnsiBbsProfile, EditingStepsCostFewBytes) {
    Terminal terminal;
    TextScreen screen = FormPage();
    terminal.Present(screen);
    Put(screen, kFieldColumn, kFieldRow, 'a', kFieldAttribute);
    screen.cursorColumn = kFieldColumn + 1;
    EXPECT_EQ(terminal.Present(screen), "a");
    Put(screen, kFieldColumn + 1, kFieldRow, 0x82, kFieldAttribute); // é
    screen.cursorColumn = kFieldColumn + 2;
    EXPECT_EQ(terminal.Present(screen), "\x82");
    screen.cursorColumn = kFieldColumn + 1; // Left
    EXPECT_EQ(terminal.Present(screen), "\b");
    screen.cursorColumn = kFieldColumn + 2; // Right over the letter: written again
    EXPECT_EQ(terminal.Present(screen), "\x82");
    Put(screen, kFieldColumn + 1, kFieldRow, ' ', kFieldAttribute); // Backspace
    screen.cursorColumn = kFieldColumn + 1;
    EXPECT_LE(terminal.Present(screen).size(), 3u);
    terminal.ExpectShows(screen);
}

// Every byte in every attribute, row 25 and column 80 included: each cell shows its byte (or
// the nearest ASCII where the terminal would act on it) and nothing scrolls.
TEST(AnsiBbsProfile, EveryCellByteShowsWithoutActing) {
    Terminal terminal;
    TextScreen screen;
    for (int i = 0; i < kTextColumns * kTextRows; ++i)
        Put(screen, i % kTextColumns + 1, i / kTextColumns + 1, static_cast<std::uint8_t>(i & 0xFF),
            static_cast<std::uint8_t>((i / 256 * 37 + i) & 0x7F));
    screen.cursorShape = CursorShape::Hidden;
    terminal.Present(screen);
    terminal.ExpectShows(screen);
}

// Random edits of a page frame after frame, on 25 and on 24 rows: the model always shows the
// machine's screen, and never saw a sequence outside the profile or a scroll.
TEST(AnsiBbsProfile, RandomEditsStayInStep) {
    for (const int rows : {kTextRows, kTextRows - 1}) {
        SCOPED_TRACE(rows);
        std::mt19937 random(4321);
        Terminal terminal;
        terminal.options.shownRows = rows;
        TextScreen screen = FormPage();
        const std::uint8_t characters[] = {' ',  0,    0xFF, 'a',  'Z', 0xC4,
                                           0xDB, 0x01, 0x1B, 0x7F, 0x0D};
        for (int frameIndex = 0; frameIndex < 300; ++frameIndex) {
            const int edits = static_cast<int>(random() % 40);
            for (int e = 0; e < edits; ++e) {
                const int column = static_cast<int>(random() % kTextColumns) + 1;
                const int row = static_cast<int>(random() % kTextRows) + 1;
                const int length = static_cast<int>(random() % 30) + 1;
                const auto character = characters[random() % std::size(characters)];
                const auto attribute = static_cast<std::uint8_t>(random() % 0x80);
                for (int i = 0; i < length && column + i <= kTextColumns; ++i)
                    Put(screen, column + i, row, character, attribute);
            }
            screen.cursorColumn = static_cast<int>(random() % kTextColumns) + 1;
            screen.cursorRow = static_cast<int>(random() % static_cast<unsigned>(rows)) + 1;
            screen.cursorShape = random() % 4 == 0 ? CursorShape::Hidden : CursorShape::Normal;
            terminal.Present(screen);
            terminal.ExpectShows(screen);
            if (HasFailure()) return;
        }
    }
}

} // namespace
} // namespace pc
