// The icon scaler on pictures of a few pixels, against sums worked out by hand: colour 0 and
// everything outside the picture are transparent, an edge keeps its colour and loses alpha,
// pixels that a cell only partly covers count with the part covered, and a non-square area
// is squeezed into the square.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tools/icongen/icon_scale.h"

namespace {

// 0 transparent, 1 red, 2 blue, 3 grey; 6-bit levels (63 is 255 in 8 bits, 32 is 130).
constexpr std::array<std::uint8_t, icongen::kPaletteBytes> kPalette = [] {
    std::array<std::uint8_t, icongen::kPaletteBytes> palette{};
    palette[3] = 63;
    palette[8] = 63;
    palette[9] = palette[10] = palette[11] = 32;
    return palette;
}();

using Rgba = std::array<std::uint8_t, 4>;
inline constexpr Rgba kClear{0, 0, 0, 0};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kGrey{130, 130, 130, 255};

struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;
    int width;
    int height;
    icongen::SourceArea area;
    int size;
    std::vector<Rgba> expected; // size x size, row-major
};

TEST(IconScaleTest, AreaAveragesMatchHandSums) {
    const Case kCases[] = {
        {"same size keeps every pixel",
         {1, 0, 2, 3},
         2,
         2,
         {0, 0, 2, 2},
         2,
         {kRed, kClear, kBlue, kGrey}},
        {"one colour stays that colour when halved", {3, 3, 3, 3}, 2, 2, {0, 0, 2, 2}, 1, {kGrey}},
        {"half clear keeps the colour, halves the alpha",
         {1, 0, 1, 0},
         2,
         2,
         {0, 0, 2, 2},
         1,
         {{255, 0, 0, 128}}},
        {"two colours mix evenly", {1, 2}, 2, 1, {0, 0, 2, 1}, 1, {{128, 0, 128, 255}}},
        {"a cell over one and a half pixels weighs them 2:1",
         {1, 2, 2},
         3,
         1,
         {0, 0, 3, 1},
         2,
         {{170, 0, 85, 255}, kBlue, {170, 0, 85, 255}, kBlue}},
        {"past the picture is clear", {2}, 1, 1, {-1, 0, 2, 1}, 2, {kClear, kBlue, kClear, kBlue}},
        {"an area wider than tall is squeezed",
         {1, 1, 2, 2},
         4,
         1,
         {0, 0, 4, 1},
         2,
         {kRed, kBlue, kRed, kBlue}},
        {"upscaling repeats pixels",
         {1, 2},
         2,
         1,
         {0, 0, 2, 1},
         4,
         {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue, kRed, kRed,
          kBlue, kBlue}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const icongen::IndexedPicture picture{c.pixels, c.width, c.height, kPalette};
        // One guard pixel past the icon must stay as it was.
        std::vector<std::uint8_t> rgba(4 * static_cast<std::size_t>(c.size * c.size + 1), 0xEE);
        icongen::ScaleToSquare(picture, c.area, c.size, std::span(rgba).first(rgba.size() - 4));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Rgba actual{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
            EXPECT_EQ(actual, c.expected[i]) << "pixel " << i;
        }
        EXPECT_EQ((Rgba{rgba[rgba.size() - 4], rgba[rgba.size() - 3], rgba[rgba.size() - 2],
                        rgba[rgba.size() - 1]}),
                  (Rgba{0xEE, 0xEE, 0xEE, 0xEE}));
    }
}

} // namespace
