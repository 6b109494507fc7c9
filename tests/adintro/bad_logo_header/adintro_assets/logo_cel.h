// In place of the embedded logo for the build-time check: a CEL picture of the right size
// whose header says 65535 x 65535. adintro/logo_picture.cpp must refuse to build with it.
#pragma once

#include <array>
#include <cstdint>

#include "adintro/intro.h"

namespace adintro {

inline constexpr std::array<std::uint8_t, kLogoBytes> kLogoCel = [] {
    std::array<std::uint8_t, kLogoBytes> cel{};
    cel[0] = 0x19; // type mark 0x9119
    cel[1] = 0x91;
    cel[2] = 0xFF; // width 65535
    cel[3] = 0xFF;
    cel[4] = 0xFF; // height 65535
    cel[5] = 0xFF;
    cel[10] = 8; // bits per pixel
    return cel;
}();

} // namespace adintro
