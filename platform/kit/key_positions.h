// The keyboard of a host that reads keys by their position (the window, the web page): each
// position, named by its USB HID usage (keyboard page 07h, the numbering SDL's scancodes and
// the DOM's KeyboardEvent.code names both follow), stands for a PC key, and the keystroke
// for the modifiers held comes from the BIOS table (platform/keys.h), or nothing for a
// combination the standard read does not know. Only the keypad reads Num Lock here: its
// digit keys type digits with Num Lock on (Shift inverts), else they are the cursor keys
// they double. F11 and Alt+Enter are the host's own full-screen keys; Ctrl+Pause is
// Ctrl-Break's empty keystroke. Alt with keypad digits types a character by its code
// (AltCodeEntry).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keys.h"
#include "platform/pc.h"

namespace pc {

enum class KeyPosition : std::uint16_t {
    A = 4, // A..Z are 4..29
    Z = 29,
    Digit1 = 30, // 1..9, 0 are 30..39
    Digit0 = 39,
    Enter = 40,
    Escape = 41,
    Backspace = 42,
    Tab = 43,
    Space = 44,
    Minus = 45,
    Equal = 46,
    BracketLeft = 47,
    BracketRight = 48,
    Backslash = 49,
    Semicolon = 51,
    Quote = 52,
    Backquote = 53,
    Comma = 54,
    Period = 55,
    Slash = 56,
    CapsLock = 57,
    F1 = 58, // F1..F12 are 58..69
    F10 = 67,
    F11 = 68,
    F12 = 69,
    PrintScreen = 70,
    ScrollLock = 71,
    Pause = 72,
    Insert = 73,
    Home = 74,
    PageUp = 75,
    Delete = 76,
    End = 77,
    PageDown = 78,
    ArrowRight = 79,
    ArrowLeft = 80,
    ArrowDown = 81,
    ArrowUp = 82,
    NumLock = 83,
    NumpadDivide = 84,
    NumpadMultiply = 85,
    NumpadSubtract = 86,
    NumpadAdd = 87,
    NumpadEnter = 88,
    Numpad1 = 89,
    Numpad2 = 90,
    Numpad3 = 91,
    Numpad4 = 92,
    Numpad5 = 93,
    Numpad6 = 94,
    Numpad7 = 95,
    Numpad8 = 96,
    Numpad9 = 97,
    Numpad0 = 98,
    NumpadDecimal = 99,
};

// Modifiers are mod:: bits (platform/keys.h) and this one.
inline constexpr std::uint8_t kNumLockOn = 16;
static_assert((kNumLockOn & (mod::kShift | mod::kCtrl | mod::kAlt | mod::kCapsLock)) == 0);

enum class KeyAction {
    None,             // a key the PC keyboard has no keystroke for (Shift alone, Alt+Up ...)
    Keystroke,        // push the keystroke
    ToggleFullScreen, // Alt+Enter, F11: the host's own keys
};

struct HostKey {
    KeyAction action = KeyAction::None;
    Keystroke keystroke{};
};

HostKey MapKeyPosition(KeyPosition position, std::uint8_t modifiers);

// The PC scan code of a position; 0 for a position the PC keyboard lacks.
std::uint8_t PositionScanCode(KeyPosition position);

// A character typed by its code, as the BIOS read Alt with the keypad digits (for a host that
// sees Alt's release): while Alt is held each keypad digit d makes the code code * 10 + d,
// kept in a byte (so modulo 256), whatever Num Lock and Shift say; Alt's release types that
// character with scan code 0, which the program takes or ignores by its own tables. A code of
// 0, or Alt released with no digit, types nothing. Ctrl with Alt leaves the keypad to
// MapKeyPosition.
struct AltCodeEntry {
    std::uint8_t code = 0;
};

// True when the press is a keypad digit under Alt, which the entry takes (the host then gives
// it no keystroke of its own).
bool TakeAltCodeDigit(AltCodeEntry& entry, KeyPosition position, std::uint8_t modifiers);

// At Alt's release: the keystroke the entry types, if any; the entry starts again.
std::optional<Keystroke> FinishAltCode(AltCodeEntry& entry);

} // namespace pc
