// The window's icon: a 32x32 picture of the group's initial in the logo's chrome colours,
// drawn as text in window_icon.cpp and turned into pixels when that file is compiled.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kWindowIconSize = 32;

// Row-major, 0xAARRGGBB; the background is fully transparent.
extern const std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> kWindowIcon;

} // namespace pc
