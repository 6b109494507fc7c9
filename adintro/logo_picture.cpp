// The board's logo, a CEL picture embedded from assets/logo.cel when the program is built,
// and DrawPicture, which loads a CEL picture's palette and copies its pixels to the screen.
#include <cstddef>

#include "adintro/intro.h"
#include "adintro_assets/logo_cel.h"
#include "platform/vga_bios.h"

namespace adintro {

static_assert(kLogoCel.size() == kLogoBytes, "assets/logo.cel must be a 320x111 CEL picture");

const std::array<std::uint8_t, kLogoBytes> LogoPicture = kLogoCel;

namespace {
inline constexpr int kCelWidthOffset = 2;
inline constexpr int kCelHeightOffset = 4;

int ReadWord(std::span<const std::uint8_t> picture, int offset) {
    const auto at = static_cast<std::size_t>(offset);
    return picture[at] | (picture[at + 1] << 8);
}
} // namespace

void DrawPicture(std::span<const std::uint8_t> picture, int x, int y) {
    for (int entry = 0; entry < pc::kPaletteEntries; ++entry) {
        const auto at = static_cast<std::size_t>(kCelPaletteOffset + 3 * entry);
        pc::SetPaletteEntry(entry, picture[at], picture[at + 1], picture[at + 2]);
    }
    const int width = ReadWord(picture, kCelWidthOffset);
    const int height = ReadWord(picture, kCelHeightOffset);
    const auto frameBuffer = pc::FrameBuffer();
    for (int j = 0; j < height; ++j) {
        for (int k = 0; k < width; ++k) {
            frameBuffer[static_cast<std::size_t>((y + j) * pc::kGraphicsWidth + (x + k))] =
                picture[static_cast<std::size_t>(kCelPixelOffset + j * width + k)];
        }
    }
}

} // namespace adintro
