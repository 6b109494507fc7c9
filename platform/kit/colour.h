// The colour writer every terminal host shares: the VGA text palette, the colour tier a
// terminal takes, where the tier comes from, and the SGR parameters of a colour in each tier.
// The row encoder (screen_encoder.h), the credit line (exit_credit.h) and the pixel terminal
// all write their colours through here.
//
// Tiers:
//   16 colours  DOS numbers its colours blue=1, green=2, red=4 (bits 0-2), ANSI red=1,
//               green=2, blue=4, so the ANSI colour is the DOS colour with bits 0 and 2
//               swapped. Foregrounds 30-37, bright ones (8-15) 90-97, never bold;
//               backgrounds 40-47, bright ones (the pixel terminal's) 100-107.
//   8 colours   The 16 colours on a terminal that knows only 30-37 and 40-47: a bright
//               foreground is SGR 1 (bold) with 30-37, so only SGR 0 turns it off; a
//               background is one of the 8 dark colours 40-47.
//   256 colours The index of the xterm palette nearest to the VGA colour (squared RGB
//               distance), from the 6x6x6 cube (16 + 36r + 6g + b, levels 0, 95, 135, 175,
//               215, 255) and the grey ramp (232-255, level 8 + 10k). Entries 0-15 are left
//               out: every terminal sets those to colours of its own. 38;5;n and 48;5;n.
//   24-bit      The exact VGA colour: 38;2;r;g;b and 48;2;r;g;b.
// A colour in the 16- and 8-colour tiers is the VGA text colour nearest to it (squared RGB
// distance, the lower DOS number on a tie).
//
// The tier of a run is the --color option's when one was given (OverrideColourTier), else
// what COLORTERM, TERM and the terminal's terminfo entry say (ColourTierFromEnvironment). A
// 16-colour tier, asked for or found, is written in 8 colours on a terminal of the 8-colour
// kind: one whose 100-107 give no bright background (the Linux console shows plain ones,
// ANSI.SYS-era terminals none) and whose 90-97 may be unknown. A terminal is of that kind when
//   TERM is linux, ansi, pcansi, cons25 or mach, or one of their variants (linux-m, ansi.sys,
//   cons25-debian: the name, then '-' or '.'), whatever the entry's colour count; or
//   its entry gives fewer than 16 colours (or none) and TERM is not of a family known to take
//   the bright colours: xterm, vte, gnome, konsole, tmux, screen, rxvt, putty, alacritty,
//   kitty, foot, st, mlterm, mintty, iterm, wezterm, contour, Eterm (their entries say 8, as
//   xterm's and screen's do, yet they all take 90-97 and 100-107).
// A TERM the database does not know is taken to take them. The ANSI-BBS profile
// (output_profile.h) writes its colours in 8 colours whatever the tier.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_buffer.h"
#include "escapes.h"
#include "terminfo.h"

namespace pc {

enum class ColourTier : std::uint8_t { Ansi16, Xterm256, TrueColour, Ansi8 };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text palette in DOS colour order (6 is brown, AA5500; 8 dark grey, 555555).
inline constexpr std::array<Rgb, 16> kTextPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The ANSI colour number (0-7) of a DOS colour's low three bits.
constexpr int AnsiColourIndex(int dosColour) {
    return ((dosColour & 1) << 2) | (dosColour & 2) | ((dosColour & 4) >> 2);
}

// A 6-bit DAC level as an 8-bit one: the top two bits repeat in the bottom two, so 0 stays 0,
// 63 becomes 255 and the steps stay even.
constexpr std::uint8_t DacLevel8(std::uint8_t level6) {
    const unsigned level = level6 & 0x3Fu;
    return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

// The 8-bit colour of a DAC entry (three 6-bit levels: red, green, blue).
constexpr Rgb DacRgb(const std::uint8_t* levels) {
    return {DacLevel8(levels[0]), DacLevel8(levels[1]), DacLevel8(levels[2])};
}

// The xterm palette past its first 16 entries: a 6x6x6 cube from entry 16 (16 + 36r + 6g + b,
// each step r, g, b 0-5 at these levels), then 24 greys from entry 232 (level 8 + 10k).
inline constexpr std::array<int, 6> kXtermCubeLevels = {0, 95, 135, 175, 215, 255};
inline constexpr int kXtermCubeFirst = 16;
inline constexpr int kXtermGreyFirst = 232;
inline constexpr int kXtermGreyCount = 24;
inline constexpr int kXtermGreyFirstLevel = 8;
inline constexpr int kXtermGreyStep = 10;

constexpr int SquaredRgbDistance(int red, int green, int blue, const Rgb& colour) {
    return (red - colour.red) * (red - colour.red) +
           (green - colour.green) * (green - colour.green) +
           (blue - colour.blue) * (blue - colour.blue);
}

// The cube index (0-5) whose level is nearest; the lower one on a tie.
constexpr int NearestXtermCubeStep(int level) {
    int best = 0;
    for (int step = 1; step < static_cast<int>(kXtermCubeLevels.size()); ++step) {
        const int distance = level - kXtermCubeLevels[static_cast<std::size_t>(step)];
        const int bestDistance = level - kXtermCubeLevels[static_cast<std::size_t>(best)];
        if (distance * distance < bestDistance * bestDistance) best = step;
    }
    return best;
}

// The xterm palette index (16-255) nearest to the colour; the cube wins a tie with the greys.
// The cube is a grid, so its nearest point is the nearest level on each axis.
constexpr int NearestXterm256(const Rgb& colour) {
    const int red = NearestXtermCubeStep(colour.red);
    const int green = NearestXtermCubeStep(colour.green);
    const int blue = NearestXtermCubeStep(colour.blue);
    int best = kXtermCubeFirst + 36 * red + 6 * green + blue;
    int bestDistance = SquaredRgbDistance(kXtermCubeLevels[static_cast<std::size_t>(red)],
                                          kXtermCubeLevels[static_cast<std::size_t>(green)],
                                          kXtermCubeLevels[static_cast<std::size_t>(blue)], colour);
    for (int grey = 0; grey < kXtermGreyCount; ++grey) {
        const int level = kXtermGreyFirstLevel + kXtermGreyStep * grey;
        const int distance = SquaredRgbDistance(level, level, level, colour);
        if (distance < bestDistance) {
            best = kXtermGreyFirst + grey;
            bestDistance = distance;
        }
    }
    return best;
}

// The 256-colour tier's index of each VGA text colour.
inline constexpr std::array<std::uint8_t, 16> kTextXterm256 = [] {
    std::array<std::uint8_t, 16> table{};
    for (std::size_t colour = 0; colour < table.size(); ++colour)
        table[colour] = static_cast<std::uint8_t>(NearestXterm256(kTextPalette[colour]));
    return table;
}();
static_assert(kTextXterm256[6] == 130, "brown is cube entry (3, 1, 0)");
static_assert(kTextXterm256[7] == 248 && kTextXterm256[8] == 240, "the greys use the ramp");

// The VGA text colour (DOS number) nearest to the colour; the lower number wins a tie.
constexpr int NearestTextColour(const Rgb& colour) {
    int best = 0;
    int bestDistance = SquaredRgbDistance(kTextPalette[0].red, kTextPalette[0].green,
                                          kTextPalette[0].blue, colour);
    for (std::size_t index = 1; index < kTextPalette.size(); ++index) {
        const Rgb& entry = kTextPalette[index];
        const int distance = SquaredRgbDistance(entry.red, entry.green, entry.blue, colour);
        if (distance < bestDistance) {
            best = static_cast<int>(index);
            bestDistance = distance;
        }
    }
    return best;
}
static_assert(NearestTextColour({0xAA, 0x55, 0x00}) == 6, "brown is itself");
static_assert(NearestTextColour({0xFF, 0x00, 0x00}) == 4, "pure red is nearer AA0000 than FF5555");

// SGR parameter forms (without CSI and the final m).

// 38;2;r;g;b or 48;2;r;g;b; selector is kSgrExtendedForeground or kSgrExtendedBackground.
template <std::size_t Capacity>
void AppendRgbColour(ByteBuffer<Capacity>& out, int selector, const Rgb& colour) {
    out.AppendNumber(selector);
    out.AppendByte(';');
    out.AppendNumber(escapes::kSgrRgbColour);
    for (const int level : {colour.red, colour.green, colour.blue}) {
        out.AppendByte(';');
        out.AppendNumber(level);
    }
}

// 38;5;n or 48;5;n.
template <std::size_t Capacity>
void AppendIndexedColour(ByteBuffer<Capacity>& out, int selector, int index) {
    out.AppendNumber(selector);
    out.AppendByte(';');
    out.AppendNumber(escapes::kSgrIndexedColour);
    out.AppendByte(';');
    out.AppendNumber(index);
}

enum class ColourLayer : std::uint8_t { Foreground, Background };

// A text colour: a foreground (DOS colour 0-15) or a background (0-7, the attribute's bits
// 4-6). Black is sent as a real black, never as the terminal's default colour. The 8-colour
// tier's bright foreground is "1;3n": it belongs in a full setting, after SGR 0.
template <std::size_t Capacity>
void AppendTextColour(ByteBuffer<Capacity>& out, int dosColour, ColourLayer layer,
                      ColourTier tier) {
    const bool background = layer == ColourLayer::Background;
    const auto colour = static_cast<std::size_t>(dosColour & (background ? 0x07 : 0x0F));
    const int selector =
        background ? escapes::kSgrExtendedBackground : escapes::kSgrExtendedForeground;
    switch (tier) {
    case ColourTier::Ansi16: {
        const int base = background          ? escapes::kSgrBackground
                         : (colour & 8) != 0 ? escapes::kSgrBrightForeground
                                             : escapes::kSgrForeground;
        out.AppendNumber(base + AnsiColourIndex(dosColour));
        return;
    }
    case ColourTier::Ansi8:
        if (!background && (colour & 8) != 0) {
            out.AppendNumber(escapes::kSgrBold);
            out.AppendByte(';');
        }
        out.AppendNumber((background ? escapes::kSgrBackground : escapes::kSgrForeground) +
                         AnsiColourIndex(dosColour));
        return;
    case ColourTier::Xterm256:
        AppendIndexedColour(out, selector, kTextXterm256[colour]);
        return;
    case ColourTier::TrueColour:
        AppendRgbColour(out, selector, kTextPalette[colour]);
        return;
    }
}

// The tier the environment asks for. In order:
//   TERM screen* or tmux* with COLORTERM set -> 256 (GNU screen 4 cannot pass 24-bit colour
//                                               on; tmux converts it)
//   COLORTERM truecolor or 24bit, any case    -> 24-bit
//   TERM ending in -256color                  -> 256
//   terminfo colour count 2^24 or more        -> 24-bit (direct-colour entries: xterm-direct)
//   terminfo colour count 256 or more         -> 256
//   anything else                             -> 16, written in 8 colours on a terminal of
//                                               the 8-colour kind (see above)
// A variable that is empty counts as unset; nullptr is unset. colourCount is max_colors of
// TERM's entry (terminfo.h), kColourCountUnknown when there is none.
ColourTier ColourTierFromEnvironment(const char* colorTerm, const char* term,
                                     int colourCount = kColourCountUnknown);

// The rule above for a terminal of this TERM and colour count: true when it is of the
// 8-colour kind.
bool EightColourTerminal(const char* term, int colourCount);

// The --color option's value: "16", "256" or "24bit". False for anything else. "16" is
// written in 8 colours on a terminal of the 8-colour kind (TerminalColourTier).
bool ParseColourTier(std::string_view text, ColourTier& tier);

// Sets the tier for the rest of the run, over what the environment says.
void OverrideColourTier(ColourTier tier);

// The override when one was set, else the environment's tier (COLORTERM, TERM and TERM's
// terminfo colour count); a 16-colour tier becomes the 8-colour one on a terminal of that
// kind.
ColourTier TerminalColourTier();

} // namespace pc
