// The windows' icons, 32x32, drawn as text in window_icon.cpp and turned into pixels when
// that file is compiled: the intro's, the group's initial in the logo's chrome colours; the
// generator's, the diamond emblem of its main menu in the emblem's yellow and brown.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kWindowIconSize = 32;

// Row-major, 0xAARRGGBB; the background is fully transparent.
extern const std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> kWindowIcon;
extern const std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> kGeneratorWindowIcon;

} // namespace pc
