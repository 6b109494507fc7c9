// The icons drawn as text: one line per pixel row, one character per pixel.
// The intro's:       '#' the letter, in the colour of its row below   'o' its dark outline
//                    '*' a star                                        '.' transparent
// The generator's:   'y' the emblem's yellow (VGA 14)   'b' its brown (VGA 6)
//                    'l' 'm' 'd' its shaded cells, lightest first
//                    '.' transparent
// A drawing of the wrong size or with another character fails the build.
#include "window_icon.h"

#include <cstddef>
#include <string_view>

namespace pc {

namespace {

inline constexpr std::string_view kDrawing = R"(
................................
.....*..........................
.........................*......
..oooooooooooooooooooooooooooo..
.oo##########################oo.
.o############################o.
.o############################o.
.o############################o.
.o############################o.
.o############################o.
.o############################o.
.oo##########################oo.
..ooooooooo##########ooooooooo..
..........o##########o..........
..........o##########o.......*..
..........o##########o..........
....*.....o##########o..........
..........o##########o..........
..........o##########o..........
..........o##########o..........
..........o##########o..........
..........o##########o..........
..........o##########o.....*....
..........o##########o..........
..........o##########o..........
..........o##########o..........
..*.......o##########o..........
..........o##########o..........
..........oo########oo..........
...........oooooooooo...........
.......*........................
................................
)";

// The letter's colour per row (0xRRGGBB): sky blue to white across the bar, then orange to
// violet down the stem, as the logo's letters run.
inline constexpr std::array<std::uint32_t, kWindowIconSize> kRowColours = {
    0x000000, 0x000000, 0x000000, 0x000000, 0x5080FF, 0x6992FF, 0x82A4FF, 0x9BB6FF,
    0xB4C9FF, 0xCDDBFF, 0xE6EDFF, 0xFFFFFF, 0xFFA040, 0xFB9A48, 0xF79450, 0xF38E58,
    0xEF8860, 0xEB8268, 0xE77C70, 0xE37678, 0xE07080, 0xDC6A88, 0xD86490, 0xD45E98,
    0xD058A0, 0xCC52A8, 0xC84CB0, 0xC446B8, 0xC040C0, 0x000000, 0x000000, 0x000000,
};

inline constexpr std::uint32_t kOpaque = 0xFF000000;
inline constexpr std::uint32_t kOutline = 0x101838;
inline constexpr std::uint32_t kStar = 0xFFFFFF;

using IconPixels = std::array<std::uint32_t, kWindowIconSize * kWindowIconSize>;

// A drawing character's pixel in row y: 0 for '.', kNoPixel for a character the drawing
// may not hold.
using PixelOf = std::uint32_t (*)(char c, std::size_t y);
inline constexpr std::uint32_t kNoPixel = 1;

consteval IconPixels Parse(std::string_view drawing, PixelOf pixelOf) {
    constexpr std::size_t kLine = kWindowIconSize + 1; // the pixels and the line end
    if (drawing.size() != 1 + kLine * kWindowIconSize) throw "icon drawing: not 32 rows of 32";
    IconPixels pixels{};
    for (std::size_t y = 0; y < kWindowIconSize; ++y) {
        if (drawing[1 + y * kLine + kWindowIconSize] != '\n') throw "icon drawing: a long row";
        for (std::size_t x = 0; x < kWindowIconSize; ++x) {
            const std::uint32_t pixel = pixelOf(drawing[1 + y * kLine + x], y);
            if (pixel == kNoPixel) throw "icon drawing: a character that is no pixel";
            pixels[y * kWindowIconSize + x] = pixel;
        }
    }
    return pixels;
}

constexpr std::uint32_t IntroPixel(char c, std::size_t y) {
    switch (c) {
    case '#':
        return kOpaque | kRowColours[y];
    case 'o':
        return kOpaque | kOutline;
    case '*':
        return kOpaque | kStar;
    case '.':
        return 0;
    default:
        return kNoPixel;
    }
}

// The generator's: the emblem of its file-name page, as its scalable icon has it
// (packaging/icons/appgen.svg), sampled at 32x32.
inline constexpr std::string_view kGeneratorDrawing = R"(
................................
................................
...............yy...............
...............yy...............
.............yybbyy.............
...........yybbbbbbyy...........
...........yybbbbbbyy...........
.........yybbbbbbbbbbyy.........
.........yybbbbbbbbbbyy.........
.......yybbbbbbbbbbbbbbyy.......
.......yybbbbbbbbbbbbbbyy.......
.....yybbyyyyyyyyyyyyyybbyy.....
...yyllmmyyyyyyyyyyyyyybbbbyy...
...yyllmmyyyyyyyyyyyyyybbbbyy...
.yybbllmmbbbbyyyyyybbbbbbbbbbyy.
.yybbllmmbbbbyyyyyybbbbbbbbbbyy.
.yybbllbbbbbbyyyyyyddddddddbbyy.
.yybbllbbbbbbyyyyyyddddddddbbyy.
...yyllbbbbbbyyyyyyddddddddyy...
...yyllbbbbbbyyyyyyddddddddyy...
.....yybbbbbbyyyyyyddddbbyy.....
.......yybbbbyyyyyyddddyy.......
.......yybbbbyyyyyyddddyy.......
.........yybbyyyyyybbyy.........
.........yybbyyyyyybbyy.........
...........yybbbbbbyy...........
...........yybbbbbbyy...........
.............yybbyy.............
...............yy...............
...............yy...............
................................
................................
)";

inline constexpr std::uint32_t kEmblemYellow = 0xFFFF55;
inline constexpr std::uint32_t kEmblemBrown = 0xAA5500;
// The shaded cells as the scalable icon mixes them, lightest first.
inline constexpr std::uint32_t kEmblemLight = 0xD4AA2A;
inline constexpr std::uint32_t kEmblemMedium = 0xBF8015;
inline constexpr std::uint32_t kEmblemDark = 0x804000;

constexpr std::uint32_t GeneratorPixel(char c, std::size_t) {
    switch (c) {
    case 'y':
        return kOpaque | kEmblemYellow;
    case 'b':
        return kOpaque | kEmblemBrown;
    case 'l':
        return kOpaque | kEmblemLight;
    case 'm':
        return kOpaque | kEmblemMedium;
    case 'd':
        return kOpaque | kEmblemDark;
    case '.':
        return 0;
    default:
        return kNoPixel;
    }
}

} // namespace

const IconPixels kWindowIcon = Parse(kDrawing, IntroPixel);
const IconPixels kGeneratorWindowIcon = Parse(kGeneratorDrawing, GeneratorPixel);

} // namespace pc
