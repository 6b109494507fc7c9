// The CEL picture layout: a 32-byte header, a 256-entry palette of 6-bit red, green and blue
// levels, then one palette index per pixel, row by row, top row first. Numbers little-endian.
//
//   offset  size  field
//   0       2     type mark 0x9119
//   2       2     width
//   4       2     height
//   6       2     x offset
//   8       2     y offset
//   10      1     bits per pixel (8)
//   11      1     compression (0 = none)
//   12      4     size of the pixel data in bytes
//   16      16    reserved
//   32      768   palette
//   800     w*h   pixels
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace logogen {

inline constexpr std::uint16_t kCelTypeMark = 0x9119;
inline constexpr int kCelHeaderBytes = 32;
inline constexpr int kCelPaletteBytes = 768;
inline constexpr int kCelPixelOffset = kCelHeaderBytes + kCelPaletteBytes;

struct CelHeader {
    std::uint16_t typeMark = kCelTypeMark;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t xOffset = 0;
    std::uint16_t yOffset = 0;
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t compression = 0;
    std::uint32_t dataSize = 0;
    std::array<std::uint8_t, 16> reserved{};
    friend bool operator==(const CelHeader&, const CelHeader&) = default;
};

// False when the bytes are shorter than a header.
bool ReadCelHeader(std::span<const std::uint8_t> bytes, CelHeader& header);
void WriteCelHeader(const CelHeader& header, std::span<std::uint8_t, kCelHeaderBytes> bytes);

} // namespace logogen
