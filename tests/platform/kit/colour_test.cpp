// The colour writer: which tier an environment gets (with terminfo colour counts, made up and
// from this machine's database) and what each tier sends, the 256-colour choice against a
// brute-force search of the xterm palette, the option parser and override, and the DAC level
// rule.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/screen_encoder.h"
#include "platform/kit/terminfo.h"
#include "tests/platform/colour_tiers.h"

namespace pc {
namespace {

// Checks how a colour tier is chosen and which bytes each tier sends for a text attribute. Tables
// cover the environment strings, the option text, the escape sequences and the DAC levels. The
// 256-colour choice is compared with a full search instead, over a palette computed here by
// XtermColour and measured by Distance, so an error in the production palette cannot hide itself.
// The override test works on process-wide state, the environment variables and the stored
// override, and the order of its steps matters.
constexpr std::uint8_t kBrownOnLightGrey = 0x76;
// The low four bits are the text colour and bits 4 to 6 the background: 0x67 is colour 7 on colour
// 6, and 0x76 the reverse.
constexpr std::uint8_t kLightGreyOnBrown = 0x67;

TEST(Colour, TierFromTheEnvironment) {
    // A COLORTERM of truecolor or 24bit counts in any letter case, but under screen or tmux it is
    // held to 256 colours. An empty COLORTERM acts like an unset one, and TERM has to spell
    // 256color exactly: xterm-256colour gets 16.
    const struct {
        const char* colorTerm;
        const char* term;
        ColourTier tier;
    } cases[] = {
        {nullptr, nullptr, ColourTier::Ansi16},
        {nullptr, "xterm", ColourTier::Ansi16},
        {"truecolor", "xterm", ColourTier::TrueColour},
        {"24bit", "xterm-256color", ColourTier::TrueColour},
        {"TrueColor", nullptr, ColourTier::TrueColour},
        {"24BIT", "linux", ColourTier::TrueColour},
        {"yes", "xterm", ColourTier::Ansi16},
        {"", "xterm", ColourTier::Ansi16},
        {nullptr, "xterm-256color", ColourTier::Xterm256},
        {"yes", "rxvt-unicode-256color", ColourTier::Xterm256},
        {nullptr, "xterm-256colour", ColourTier::Ansi16},
        // screen and tmux with COLORTERM set: 256, whatever COLORTERM says.
        {"truecolor", "screen", ColourTier::Xterm256},
        {"truecolor", "screen.xterm-256color", ColourTier::Xterm256},
        {"24bit", "tmux-256color", ColourTier::Xterm256},
        {"yes", "tmux", ColourTier::Xterm256},
        {nullptr, "screen", ColourTier::Ansi16},
        {"", "tmux", ColourTier::Ansi16},
        {nullptr, "screen-256color", ColourTier::Xterm256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourTierFromEnvironment(c.colorTerm, c.term), c.tier)
            << "COLORTERM=" << (c.colorTerm ? c.colorTerm : "(unset)")
            << " TERM=" << (c.term ? c.term : "(unset)");
    }
}

// The colour count of TERM's entry, and the 8-colour kind: by name, or by a count under 16
// outside the families that take the bright colours.
TEST(Colour, TierFromTheTerminfoCount) {
    const struct {
        const char* colorTerm;
        const char* term;
        int colourCount;
        ColourTier tier;
    } cases[] = {
        {nullptr, "xterm", 8, ColourTier::Ansi16},
        {nullptr, "screen", 8, ColourTier::Ansi16},
        {nullptr, "screen.linux", 8, ColourTier::Ansi16},
        {nullptr, "rxvt-unicode", 88, ColourTier::Ansi16},
        {nullptr, "st", 8, ColourTier::Ansi16},
        {nullptr, "xterm-16color", 16, ColourTier::Ansi16},
        {nullptr, "linux", 8, ColourTier::Ansi8},
        {nullptr, "linux", kColourCountUnknown, ColourTier::Ansi8},
        {nullptr, "linux-16color", 16, ColourTier::Ansi8},
        {nullptr, "ansi", 8, ColourTier::Ansi8},
        {nullptr, "ansi.sys", kColourCountUnknown, ColourTier::Ansi8},
        {nullptr, "cons25", 8, ColourTier::Ansi8},
        {nullptr, "vt100", 0, ColourTier::Ansi8},
        {nullptr, "some-console", 8, ColourTier::Ansi8},
        {nullptr, "some-console", 16, ColourTier::Ansi16},
        {nullptr, "some-console", kColourCountUnknown, ColourTier::Ansi16},
        {nullptr, "xtermish", 8, ColourTier::Ansi8}, // a family is its name, then - or .
        {nullptr, "stterm", 8, ColourTier::Ansi8},
        {nullptr, "alacritty", 256, ColourTier::Xterm256},
        {nullptr, "xterm-direct", 1 << 24, ColourTier::TrueColour},
        {nullptr, "linux", 256, ColourTier::Xterm256},
        {"truecolor", "linux", 8, ColourTier::TrueColour},
        {"yes", "tmux", 8, ColourTier::Xterm256},
        {nullptr, nullptr, kColourCountUnknown, ColourTier::Ansi16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourTierFromEnvironment(c.colorTerm, c.term, c.colourCount), c.tier)
            << "COLORTERM=" << (c.colorTerm ? c.colorTerm : "(unset)")
            << " TERM=" << (c.term ? c.term : "(unset)") << " colours " << c.colourCount;
    }
}

// A folder of compiled entries made by tic, removed at the end; empty when tic is missing.
class TicFolder {
  public:
    explicit TicFolder(const std::string& source) {
        char name[] = "/tmp/tavik-terminfo-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        path_ = name;
        { std::ofstream(path_ + "/entries.src") << source; }
        const std::string tic =
            "tic -x -o '" + path_ + "' '" + path_ + "/entries.src' >/dev/null 2>&1";
        compiled_ = std::system(tic.c_str()) == 0;
    }
    ~TicFolder() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    bool Compiled() const { return compiled_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    bool compiled_ = false;
};

// What this machine's database says, TERM by TERM, and entries of our own compiled with tic
// (one with 32-bit numbers). An entry the database lacks is left out, and the test says so.
TEST(Colour, TierFromThisMachinesTerminfo) {
    const struct {
        const char* term;
        ColourTier tier;
    } cases[] = {
        {"xterm", ColourTier::Ansi16},
        {"xterm-256color", ColourTier::Xterm256},
        {"screen", ColourTier::Ansi16},
        {"tmux", ColourTier::Ansi16},
        {"rxvt", ColourTier::Ansi16},
        {"Eterm-color", ColourTier::Ansi16},
        {"linux", ColourTier::Ansi8},
        {"ansi", ColourTier::Ansi8},
        {"pcansi", ColourTier::Ansi8},
        {"cons25", ColourTier::Ansi8},
        {"vt100", ColourTier::Ansi8},
        {"mach-color", ColourTier::Ansi8},
        {"xterm-direct", ColourTier::TrueColour},
        {"alacritty", ColourTier::Xterm256},
        {"xterm-kitty", ColourTier::Xterm256},
        {"konsole", ColourTier::Ansi16},
        {"putty", ColourTier::Ansi16},
        {"xterm-16color", ColourTier::Ansi16},
        {"direct-test", ColourTier::TrueColour},
        {"wide-test", ColourTier::Xterm256},
        {"sixteen-test", ColourTier::Ansi16},
        {"eight-test", ColourTier::Ansi8},
    };
    const TicFolder own("direct-test|a direct-colour test terminal, colors#0x1000000,\n"
                        "wide-test|a 256-colour test terminal, colors#256,\n"
                        "sixteen-test|a 16-colour test terminal, colors#16,\n"
                        "eight-test|an 8-colour test terminal, colors#8,\n");
    const char* before = std::getenv("TERMINFO");
    const std::string kept = before != nullptr ? before : "";
    if (own.Compiled()) setenv("TERMINFO", own.Path().c_str(), 1);
    std::string absent;
    for (const auto& c : cases) {
        const int count = TerminalColourCount(c.term);
        if (count == kColourCountUnknown) {
            absent += std::string(absent.empty() ? "" : ", ") + c.term;
            continue;
        }
        EXPECT_EQ(ColourTierFromEnvironment(nullptr, c.term, count), c.tier)
            << "TERM=" << c.term << " colours " << count;
    }
    if (before != nullptr)
        setenv("TERMINFO", kept.c_str(), 1);
    else
        unsetenv("TERMINFO");
    if (!absent.empty())
        GTEST_SKIP() << "not in this machine's terminfo database (or tic missing): " << absent;
}

// Brown (6) and light grey (7), each as foreground and as background, in a full setting.
TEST(Colour, WhatEachTierSends) {
    const struct {
        ColourTier tier;
        std::string_view brownOnGrey;
        std::string_view greyOnBrown;
    } cases[] = {
        {ColourTier::Ansi16, "\x1b[0;33;47m", "\x1b[0;37;43m"},
        {ColourTier::Ansi8, "\x1b[0;33;47m", "\x1b[0;37;43m"},
        {ColourTier::Xterm256, "\x1b[0;38;5;130;48;5;248m", "\x1b[0;38;5;248;48;5;130m"},
        {ColourTier::TrueColour, "\x1b[0;38;2;170;85;0;48;2;170;170;170m",
         "\x1b[0;38;2;170;170;170;48;2;170;85;0m"},
    };
    for (const auto& c : cases) {
        FrameBytes out;
        AppendAttributeColours(kBrownOnLightGrey, c.tier, out);
        EXPECT_EQ(out.View(), c.brownOnGrey);
        out.Clear();
        AppendAttributeColours(kLightGreyOnBrown, c.tier, out);
        EXPECT_EQ(out.View(), c.greyOnBrown);
    }
}

TEST(Colour, SixteenColoursSwapBitsZeroAndTwo) {
    // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round. Colour 1 (001)
    // becomes 4 and sends 34; colour 6 (110) becomes 3 and sends 33. Colours 8 to 15 add
    // brightness and use 90 to 97.
    const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    const int backgrounds[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    for (int colour = 0; colour < 16; ++colour) {
        FrameBytes out;
        // Puts the colour in the foreground and its low three bits in the background, leaving bit
        // 7 clear. Colour 12 gives 0x4C, which must send 91 and 41.
        const auto attribute = static_cast<std::uint8_t>(colour | ((colour & 7) << 4));
        AppendAttributeColours(attribute, ColourTier::Ansi16, out);
        EXPECT_EQ(out.View(), "\x1b[0;" + std::to_string(foregrounds[colour]) + ";" +
                                  std::to_string(backgrounds[colour & 7]) + "m");
    }
}

// In 8 colours a bright foreground is bold with 30-37; backgrounds are 40-47 in both.
TEST(Colour, EightColoursMakeBrightForegroundsBold) {
    const char* foregrounds[16] = {"30",   "34",   "32",   "36",   "31",   "35",   "33",   "37",
                                   "1;30", "1;34", "1;32", "1;36", "1;31", "1;35", "1;33", "1;37"};
    const int backgrounds[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    for (int colour = 0; colour < 16; ++colour) {
        FrameBytes out;
        const auto attribute = static_cast<std::uint8_t>(colour | ((colour & 7) << 4));
        AppendAttributeColours(attribute, ColourTier::Ansi8, out);
        EXPECT_EQ(out.View(), std::string("\x1b[0;") + foregrounds[colour] + ";" +
                                  std::to_string(backgrounds[colour & 7]) + "m");
    }
}

// The nearest text colour on the palette itself and on colours between its entries.
TEST(Colour, NearestTextColours) {
    const struct {
        Rgb colour;
        int nearest;
    } cases[] = {
        {{0x00, 0x00, 0x00}, 0}, {{0xFF, 0xFF, 0xFF}, 15}, {{0xAA, 0x55, 0x00}, 6},
        {{0xFF, 0x00, 0x00}, 4}, {{0x55, 0x55, 0xFF}, 9},  {{0x80, 0x80, 0x80}, 7},
        {{0x30, 0x30, 0x30}, 8}, {{0xFF, 0xFF, 0x00}, 14}, {{0x00, 0xC0, 0xC0}, 3},
        {{0x18, 0x18, 0x18}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestTextColour(c.colour), c.nearest)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
    }
}

// The tests' SGR scan: what it finds and what it leaves alone (other sequences, empty
// parameters as 0).
TEST(Colour, SgrScanOfTheTests) {
    const struct {
        std::string_view bytes;
        bool (*allowed)(int);
        std::string_view found;
    } cases[] = {
        {"\x1b[0;1;31;40mA\x1b[;mB\x1b[m", test::EightColourParameter, ""},
        {"\x1b[38;1H\x1b[?25l\x1b[48;5H", test::EightColourParameter, ""},
        {"A\x1b[0;91m", test::EightColourParameter, "^[[0;91m"},
        {"\x1b[0;91;104m\x1b[38;5;16m", test::SixteenColourParameter, "^[[38;5;16m"},
        {"\x1b[1;37m", test::SixteenColourParameter, "^[[1;37m"},
        {"\x1b[48;2;1;2;3m", test::SixteenColourParameter, "^[[48;2;1;2;3m"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::SgrOutside(c.bytes, c.allowed), c.found);
}

TEST(Colour, TextColoursIn256) {
    // No entry is below 16, since terminals let users redefine the first sixteen. Dark grey, 85 in
    // each channel, gets 240, a grey of 88, which is nearer than the cube's 95.
    const std::array<std::uint8_t, 16> expected = {16,  19, 34, 37, 124, 127, 130, 248,
                                                   240, 63, 83, 87, 203, 207, 227, 231};
    EXPECT_EQ(kTextXterm256, expected);
}

// The xterm palette entry n (16-255) as RGB, written out independently of colour.h.
Rgb XtermColour(int n) {
    // Entries 232 to 255 are a grey ramp from 8 to 238 in steps of 10; entry 248 is 168.
    if (n >= 232) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (n - 232));
        return {level, level, level};
    }
    // The cube's levels are 0, 95, 135, 175, 215 and 255; the first gap is wider, so step 0 needs
    // its own case.
    const auto level = [](int step) {
        return static_cast<std::uint8_t>(step ? 55 + 40 * step : 0);
    };
    // Red is the most significant base-6 digit. Entry 130 leaves 114, digits 3, 1, 0, so its
    // colour is 175, 95, 0.
    const int cube = n - 16;
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// The squared distance orders colours just as the true one would, without a root. Channels widen
// to int before subtraction, so negative differences are fine, and the largest sum, 195075, fits.
int Distance(const Rgb& a, const Rgb& b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Every 6-bit DAC colour on a grid of levels (and the text palette): the chosen entry is as
// near as the nearest of all 240 entries.
TEST(Colour, NearestEntryMatchesABruteForceSearch) {
    std::vector<Rgb> colours(kTextPalette.begin(), kTextPalette.end());
    // Steps of 3 reach both ends, 0 and 63, giving 22 levels a channel and 10648 colours besides
    // the text palette.
    for (int red = 0; red < 64; red += 3) {
        for (int green = 0; green < 64; green += 3) {
            for (int blue = 0; blue < 64; blue += 3) {
                const std::uint8_t levels[3] = {static_cast<std::uint8_t>(red),
                                                static_cast<std::uint8_t>(green),
                                                static_cast<std::uint8_t>(blue)};
                colours.push_back(DacRgb(levels));
            }
        }
    }
    for (const Rgb& colour : colours) {
        int best = 16;
        for (int n = 17; n < 256; ++n) {
            if (Distance(XtermColour(n), colour) < Distance(XtermColour(best), colour)) best = n;
        }
        const int chosen = NearestXterm256(colour);
        ASSERT_GE(chosen, 16);
        // Compares distances, not entry numbers: when two entries are equally near, either is a
        // right answer.
        ASSERT_EQ(Distance(XtermColour(chosen), colour), Distance(XtermColour(best), colour))
            << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue} << ": "
            << chosen << " against " << best;
    }
}

TEST(Colour, OptionValues) {
    const struct {
        std::string_view text;
        bool valid;
        ColourTier tier;
    } cases[] = {
        {"16", true, ColourTier::Ansi16},
        {"256", true, ColourTier::Xterm256},
        {"24bit", true, ColourTier::TrueColour},
        {"", false, {}},
        {"24-bit", false, {}},
        {"truecolor", false, {}},
        {"2560", false, {}},
        {"16 ", false, {}},
    };
    for (const auto& c : cases) {
        // Starts at a known tier, so a rejected text that still wrote to the output would show in
        // the second check.
        ColourTier tier = ColourTier::Xterm256;
        EXPECT_EQ(ParseColourTier(c.text, tier), c.valid) << c.text;
        EXPECT_EQ(tier, c.valid ? c.tier : ColourTier::Xterm256) << c.text;
    }
}

TEST(Colour, OverrideWinsOverTheEnvironment) {
    setenv("COLORTERM", "truecolor", 1);
    setenv("TERM", "xterm", 1);
    EXPECT_EQ(TerminalColourTier(), ColourTier::TrueColour);
    OverrideColourTier(ColourTier::Ansi16);
    EXPECT_EQ(TerminalColourTier(), ColourTier::Ansi16);
    unsetenv("COLORTERM");
    setenv("TERM", "xterm-256color", 1);
    EXPECT_EQ(TerminalColourTier(), ColourTier::Ansi16);
    // --color=16 on the Linux console: the 16 colours written in 8.
    setenv("TERM", "linux", 1);
    EXPECT_EQ(TerminalColourTier(), ColourTier::Ansi8);
    OverrideColourTier(ColourTier::Xterm256);
    EXPECT_EQ(TerminalColourTier(), ColourTier::Xterm256);
}

TEST(Colour, DacLevelsSpreadToEightBits) {
    // The expected values are level * 4 + level / 16, which takes 63 to 255 exactly: 45 gives 180
    // + 2 = 182. Just the low six bits count, so 64 reads as 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {16, 65}, {45, 182}, {63, 255}, {64, 0}};
    for (const auto& [level6, level8] : cases)
        EXPECT_EQ(DacLevel8(static_cast<std::uint8_t>(level6)), level8) << level6;
}

} // namespace
} // namespace pc
