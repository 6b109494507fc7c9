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

consteval std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> Parse() {
    constexpr std::size_t kLine = kWindowIconSize + 1; // the pixels and the line end
    if (kDrawing.size() != 1 + kLine * kWindowIconSize) throw "icon drawing: not 32 rows of 32";
    std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> pixels{};
    for (std::size_t y = 0; y < kWindowIconSize; ++y) {
        if (kDrawing[1 + y * kLine + kWindowIconSize] != '\n') throw "icon drawing: a long row";
        for (std::size_t x = 0; x < kWindowIconSize; ++x) {
            const char c = kDrawing[1 + y * kLine + x];
            std::uint32_t& pixel = pixels[y * kWindowIconSize + x];
            if (c == '#') {
                pixel = kOpaque | kRowColours[y];
            } else if (c == 'o') {
                pixel = kOpaque | kOutline;
            } else if (c == '*') {
                pixel = kOpaque | kStar;
            } else if (c != '.') {
                throw "icon drawing: a character that is no pixel";
            }
        }
    }
    return pixels;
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

consteval std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> ParseGenerator() {
    constexpr std::size_t kLine = kWindowIconSize + 1;
    if (kGeneratorDrawing.size() != 1 + kLine * kWindowIconSize)
        throw "icon drawing: not 32 rows of 32";
    std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> pixels{};
    for (std::size_t y = 0; y < kWindowIconSize; ++y) {
        if (kGeneratorDrawing[1 + y * kLine + kWindowIconSize] != '\n')
            throw "icon drawing: a long row";
        for (std::size_t x = 0; x < kWindowIconSize; ++x) {
            const char c = kGeneratorDrawing[1 + y * kLine + x];
            std::uint32_t& pixel = pixels[y * kWindowIconSize + x];
            if (c == 'y') {
                pixel = kOpaque | kEmblemYellow;
            } else if (c == 'b') {
                pixel = kOpaque | kEmblemBrown;
            } else if (c == 'l') {
                pixel = kOpaque | kEmblemLight;
            } else if (c == 'm') {
                pixel = kOpaque | kEmblemMedium;
            } else if (c == 'd') {
                pixel = kOpaque | kEmblemDark;
            } else if (c != '.') {
                throw "icon drawing: a character that is no pixel";
            }
        }
    }
    return pixels;
}

} // namespace

const std::array<std::uint32_t, kWindowIconSize* kWindowIconSize> kWindowIcon = Parse();
const std::array<std::uint32_t, kWindowIconSize* kWindowIconSize> kGeneratorWindowIcon =
    ParseGenerator();

} // namespace pc
