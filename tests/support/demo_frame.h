// The picture of the host demo: a fixed palette, a static logo band in rows 49-159 and a few
// moving dots and stripes outside it, laid out as the intro lays out its screen. Shared by
// the demo program and the tests that check what reached the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace demo {

inline constexpr int kLogoTop = 49;
inline constexpr int kLogoBottom = 159; // inclusive
inline constexpr int kBandTop = 189;
inline constexpr int kBandBottom = 196;
inline constexpr int kGreyFirst = 16;
inline constexpr int kGreyCount = 16;
inline constexpr int kLogoFirstColour = 32;
inline constexpr int kDotCount = 40;

inline void FillPalette(pc::Vga& vga) {
    for (int entry = 0; entry < pc::kPaletteEntries; ++entry) {
        std::uint8_t* rgb = &vga.dac[static_cast<std::size_t>(entry) * 3];
        if (entry == 0) {
            rgb[0] = rgb[1] = rgb[2] = 0;
        } else if (entry >= kGreyFirst && entry < kGreyFirst + kGreyCount) {
            rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>((entry - kGreyFirst) * 4 + 3);
        } else {
            rgb[0] = static_cast<std::uint8_t>((entry * 5) % 64);
            rgb[1] = static_cast<std::uint8_t>((entry * 3) % 64);
            rgb[2] = static_cast<std::uint8_t>((entry * 7) % 64);
        }
    }
}

// Blocks of 8x4 pixels, each in its own colour, with a one-pixel diagonal line through each,
// so that an off-by-one scale or shift shows.
inline std::uint8_t LogoPixel(int x, int y) {
    const int block = (x / 8) + (y / 4) * 40;
    const bool line = (x % 8) == (y % 4) * 2;
    const int colour =
        kLogoFirstColour + (block * 37 + (line ? 101 : 0)) % (256 - kLogoFirstColour);
    return static_cast<std::uint8_t>(colour);
}

inline void DrawLogo(pc::Vga& vga) {
    for (int y = kLogoTop; y <= kLogoBottom; ++y)
        for (int x = 0; x < pc::kGraphicsWidth; ++x)
            vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)] = LogoPixel(x, y);
}

// Step n of the motion: dots in the star rows outside the logo, stripes in the band.
inline void DrawMotion(pc::Vga& vga, std::uint64_t step) {
    for (int y = 0; y < pc::kGraphicsHeight; ++y) {
        if (y >= kLogoTop && y <= kLogoBottom) continue;
        for (int x = 0; x < pc::kGraphicsWidth; ++x)
            vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)] = 0;
    }
    for (int dot = 0; dot < kDotCount; ++dot) {
        const auto speed = static_cast<std::uint64_t>(1 + dot % 3);
        const auto start = static_cast<std::uint64_t>(dot) * 53;
        const int x = static_cast<int>((start + step * speed) % pc::kGraphicsWidth);
        const int row = (dot * 7) % (kLogoTop + 28);
        const int y = row < kLogoTop ? row : row - kLogoTop + kLogoBottom + 1;
        vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)] =
            static_cast<std::uint8_t>(kGreyFirst + dot % kGreyCount);
    }
    for (int y = kBandTop; y <= kBandBottom; ++y) {
        for (int x = 0; x < pc::kGraphicsWidth; ++x) {
            const bool lit = ((static_cast<std::uint64_t>(x) + step) / 6) % 3 == 0;
            vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)] =
                lit ? static_cast<std::uint8_t>(kGreyFirst + y - kBandTop) : std::uint8_t{0};
        }
    }
}

// The demo's first frame: palette, logo and the motion of step 0.
inline pc::Vga FirstFrame() {
    pc::Vga vga{};
    vga.mode = pc::kModeGraphics;
    FillPalette(vga);
    DrawLogo(vga);
    DrawMotion(vga, 0);
    return vga;
}

} // namespace demo
