// Stills: an 8-bit indexed PNG of a picture whose palette holds 6-bit VGA DAC levels, each
// spread to 8 bits by the kit's DAC level rule (DacLevel8, platform/kit/colour.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/pc.h"

namespace adintro {

// pixels: width x height palette indexes, row-major; dac: 256 entries of red, green, blue.
// Returns false and a reason when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac,
                     std::string& error);

// The machine's 320x200 frame buffer in its DAC palette.
bool WriteStillPng(const pc::Machine& machine, const std::string& path, std::string& error);

} // namespace adintro
