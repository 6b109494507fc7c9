// Stills: an 8-bit indexed PNG of a picture whose palette holds 6-bit VGA DAC levels.
//
// Each 6-bit level v becomes the 8-bit level (v << 2) | (v >> 4): the top two bits are
// repeated in the bottom two, so 0 stays 0 and 63 becomes 255, and the steps stay even.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/pc.h"

namespace adintro {

constexpr std::uint8_t DacLevelTo8Bits(std::uint8_t level) {
    const unsigned v = level & 0x3Fu;
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// pixels: width x height palette indexes, row-major; dac: 256 entries of red, green, blue.
// path "-" is standard output; a file takes the name only once it is complete. Returns false
// and a reason when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac,
                     std::string& error);

// The machine's 320x200 frame buffer in its DAC palette.
bool WriteStillPng(const pc::Machine& machine, const std::string& path, std::string& error);

} // namespace adintro
