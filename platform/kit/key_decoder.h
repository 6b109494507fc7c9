// Terminal input bytes to PC keystrokes, as a pure function of bytes and time.
//
// A terminal sends keys as bytes: printable ASCII as itself, control keys as control codes,
// cursor and function keys as escape sequences (CSI "ESC [" or SS3 "ESC O" forms), Alt+key
// as ESC before the key, non-ASCII characters as UTF-8. The decoder turns them into the
// (character, scan code) pairs a PC keyboard gives. A sequence may arrive split over several
// reads; the state in KeyDecoder carries it over. A lone ESC is only known to be the Escape
// key once kLoneEscapeNanoseconds pass with nothing after it: the caller feeds the decoder
// again (with no bytes) at KeyDecoderDeadline(). Unknown sequences are swallowed whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace pc {

// An ESC with nothing after it for this long is the Escape key. 40 ms leaves room for the
// wake-up, so the keystroke is there within 50 ms of the key press; terminals send a whole
// sequence in one write, far faster.
inline constexpr std::int64_t kLoneEscapeNanoseconds = 40'000'000;
inline constexpr std::size_t kMaxSequenceBytes = 32;
inline constexpr std::size_t kMaxFeedBytes = 256;
// A feed yields at most one keystroke per byte plus one for an Escape that timed out.
inline constexpr std::size_t kMaxKeysPerFeed = kMaxFeedBytes + 1;

// PC scan codes of the keys that have no character (character 0 + scan code).
namespace scan {
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kF1 = 59; // F1-F10 are 59-68
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kCentre = 76;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kAltDigitOne = 120; // Alt+1..Alt+9, Alt+0 are 120-129
} // namespace scan

enum class DecoderPhase : std::uint8_t {
    Ground,
    Escape,     // ESC seen
    Csi,        // ESC [ and parameters so far
    CsiBracket, // ESC [ [ (Linux console F1-F5)
    Ss3,        // ESC O and parameters so far
    Discard,    // an over-long sequence: swallow up to its final byte
    Utf8,       // inside a multi-byte UTF-8 character
};

struct KeyDecoder {
    DecoderPhase phase = DecoderPhase::Ground;
    std::array<std::uint8_t, kMaxSequenceBytes> sequence{}; // parameter bytes after ESC [ / ESC O
    std::size_t sequenceSize = 0;
    std::int64_t escapeSince = 0; // arrival time of the ESC now pending
    char32_t utf8Value = 0;
    int utf8Left = 0;     // continuation bytes still expected
    char32_t utf8Min = 0; // smallest code point the lead byte allows (overlong check)
};

struct DecodedKeys {
    std::array<Keystroke, kMaxKeysPerFeed> keys{};
    std::size_t count = 0;
};

// Feeds up to kMaxFeedBytes bytes that arrived at nowNanoseconds (any monotonic clock);
// the keystrokes they complete are appended to out (which the call clears first). Bytes past
// kMaxFeedBytes are not looked at: the caller feeds them in the next call.
void DecodeKeys(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size,
                std::int64_t nowNanoseconds, DecodedKeys& out);

// When the caller must feed again (with no bytes) to settle a pending ESC, or -1 if nothing
// waits on time.
std::int64_t KeyDecoderDeadline(const KeyDecoder& decoder);

// PC scan code of a printable ASCII character on a US keyboard (0 where it has none).
std::uint8_t AsciiScanCode(std::uint8_t character);

} // namespace pc
