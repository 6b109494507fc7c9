// icongen: adintro's desktop icon, a square RGBA PNG made from the logo picture.
//
//   icongen LOGO.cel SIZE OUTPUT.png
//
// The icon is the logo's first two letters with the glint, outline and drop shadow around
// them: columns 2-66 and rows 0-63 of the 320 x 111 picture (the third letter's outline
// starts at column 67, so the crop ends before it). On a 4:3 screen a 320 x 200 pixel is
// 1.2 times as tall as it is wide, so the 64 rows stand 76.8 columns tall: the square spans
// 76.8 columns with the 65 cropped ones in its middle and clear on both sides.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/still_png.h"
#include "tools/icongen/icon_scale.h"
#include "tools/logogen/cel_file.h"

namespace {

inline constexpr int kLogoWidth = 320;
inline constexpr int kLogoHeight = 111;
inline constexpr int kCelBytes = logogen::kCelPixelOffset + kLogoWidth * kLogoHeight;

inline constexpr int kCropLeft = 2;
inline constexpr int kCropTop = 0;
inline constexpr int kCropWidth = 65;
inline constexpr int kCropHeight = 64;
inline constexpr double kPixelAspect = 1.2; // height over width of one pixel on screen

inline constexpr int kLargestSize = 1024;
inline constexpr int kExitError = 2;

using CelBytes = std::array<std::uint8_t, kCelBytes>;
using Crop = std::array<std::uint8_t, kCropWidth * kCropHeight>;

bool ReadLogo(const char* path, CelBytes& bytes, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string(path) + ": cannot be opened";
        return false;
    }
    file.read(reinterpret_cast<char*>(bytes.data()), kCelBytes);
    logogen::CelHeader header;
    if (file.gcount() != kCelBytes || !logogen::ReadCelHeader(bytes, header) ||
        header.typeMark != logogen::kCelTypeMark || header.width != kLogoWidth ||
        header.height != kLogoHeight || header.bitsPerPixel != 8 || header.compression != 0) {
        error = std::string(path) + ": not the 320 x 111 uncompressed CEL picture";
        return false;
    }
    return true;
}

Crop CropLetters(const CelBytes& bytes) {
    Crop crop{};
    for (int y = 0; y < kCropHeight; ++y) {
        for (int x = 0; x < kCropWidth; ++x) {
            const int from = logogen::kCelPixelOffset + (kCropTop + y) * kLogoWidth + kCropLeft + x;
            crop[static_cast<std::size_t>(y * kCropWidth + x)] =
                bytes[static_cast<std::size_t>(from)];
        }
    }
    return crop;
}

bool ParseSize(std::string_view text, int& size) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() && size >= 1 &&
           size <= kLargestSize;
}

} // namespace

int main(int argc, char** argv) {
    int size = 0;
    if (argc != 4 || !ParseSize(argv[2], size)) {
        std::fputs("usage: icongen LOGO.cel SIZE OUTPUT.png (SIZE from 1 to 1024)\n", stderr);
        return kExitError;
    }
    static CelBytes bytes{};
    std::string error;
    if (!ReadLogo(argv[1], bytes, error)) {
        std::fprintf(stderr, "icongen: %s\n", error.c_str());
        return kExitError;
    }
    const Crop crop = CropLetters(bytes);
    const icongen::IndexedPicture picture{
        crop, kCropWidth, kCropHeight,
        std::span<const std::uint8_t, icongen::kPaletteBytes>(
            bytes.data() + logogen::kCelHeaderBytes, icongen::kPaletteBytes)};
    const double side = kCropHeight * kPixelAspect;
    const icongen::SourceArea area{(kCropWidth - side) / 2.0, 0.0, side, kCropHeight};
    std::vector<std::uint8_t> rgba(4 * static_cast<std::size_t>(size) *
                                   static_cast<std::size_t>(size));
    icongen::ScaleToSquare(picture, area, size, rgba);
    if (!pc::WriteRgbaPng(argv[3], size, size, rgba, error)) {
        std::fprintf(stderr, "icongen: %s\n", error.c_str());
        return kExitError;
    }
    return 0;
}
