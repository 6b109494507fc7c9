// The board's logo, a CEL picture embedded from assets/logo.cel when the program is built,
// and DrawPicture, which loads a CEL picture's palette and copies its pixels to the screen.
#include <cstddef>

#include "adintro/intro.h"
#include "adintro_assets/logo_cel.h"
#include "platform/vga_bios.h"

namespace adintro {

// What DrawPicture takes from the header, checked when the program is built: a picture whose
// header disagrees with its size would be drawn past the end of its pixels or of the screen.
static_assert(kLogoCel.size() == kLogoBytes, "assets/logo.cel must be a 320x111 CEL picture");
static_assert(ReadCelWord(kLogoCel, kCelTypeMarkOffset) == kCelTypeMark,
              "assets/logo.cel: no CEL type mark (0x9119) at offset 0");
static_assert(ReadCelWord(kLogoCel, kCelWidthOffset) == kLogoWidth,
              "assets/logo.cel: the header's width (offset 2) must be 320");
static_assert(ReadCelWord(kLogoCel, kCelHeightOffset) == kLogoHeight,
              "assets/logo.cel: the header's height (offset 4) must be 111");
static_assert(kLogoCel[kCelDepthOffset] == kCelBitsPerPixel,
              "assets/logo.cel: the header must say 8 bits per pixel (offset 10)");
static_assert(kLogoCel[kCelCompressionOffset] == 0,
              "assets/logo.cel: the pixels must be uncompressed (offset 11 must be 0)");
static_assert(kLogoColumn + kLogoWidth <= pc::kGraphicsWidth &&
                  kLogoRow + kLogoHeight <= pc::kGraphicsHeight,
              "the logo must lie on the screen where it is drawn");

const LogoBytes LogoPicture = kLogoCel;
LogoBytes boardLogo = kLogoCel;

void DrawPicture(std::span<const std::uint8_t> picture, int x, int y) {
    for (int entry = 0; entry < pc::kPaletteEntries; ++entry) {
        const auto at = static_cast<std::size_t>(kCelPaletteOffset + 3 * entry);
        pc::SetPaletteEntry(entry, picture[at], picture[at + 1], picture[at + 2]);
    }
    const int width = ReadCelWord(picture, kCelWidthOffset);
    const int height = ReadCelWord(picture, kCelHeightOffset);
    const auto frameBuffer = pc::FrameBuffer();
    for (int j = 0; j < height; ++j) {
        for (int k = 0; k < width; ++k) {
            frameBuffer[static_cast<std::size_t>((y + j) * pc::kGraphicsWidth + (x + k))] =
                picture[static_cast<std::size_t>(kCelPixelOffset + j * width + k)];
        }
    }
}

} // namespace adintro
