// Key bytes as ReadKeyCode delivers them, and the scan codes the application acts on.
#pragma once

#include <cstdint>

namespace appgen {

inline constexpr std::uint8_t kKeyExtended = 0; // an extended key: the scan code follows
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeySpace = 32;
inline constexpr std::int8_t kFirstAcceptedCode = 30;

inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanDown = 80;

} // namespace appgen
