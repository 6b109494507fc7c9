// Stills: an 8-bit indexed PNG of a picture whose palette holds 6-bit VGA DAC levels, each
// spread to 8 bits by the kit's DAC level rule (DacLevel8, platform/kit/colour.h); and the
// RGBA PNG the desktop icons are written as.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/pc.h"

namespace pc {

// pixels: width x height palette indexes, row-major; dac: 256 entries of red, green, blue.
// path "-" is standard output; a file takes the name only once it is complete. Returns false
// and a reason when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac,
                     std::string& error);

// pixels: width x height pixels of red, green, blue and alpha (not premultiplied), row-major.
bool WriteRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> pixels, std::string& error);

// The machine's 320x200 frame buffer in its DAC palette.
bool WriteStillPng(const Machine& machine, const std::string& path, std::string& error);

} // namespace pc
