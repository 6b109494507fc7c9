// Key events of the page as the BIOS keystrokes a PC keyboard gives.
//
// A DOM keyboard event names the key's position (`code`, e.g. "KeyQ", "ArrowLeft") and what
// it types in the user's layout (`key`, e.g. "a", "é", "Enter"). A key that types one
// character, with no Ctrl, Alt or Meta held (AltGr counts as none of them), gives that
// character as the user's layout has it: ASCII with the PC scan code of the key's position,
// any other character by the platform's rule for typed characters (TypedCharacterKeystroke:
// its CP437 byte, or nothing). Every other key goes by its position through the position
// table the window uses too (platform/kit/key_positions.h): the BIOS keystroke for the
// modifiers held, nothing, or the full-screen key. Meta is the system's: nothing with it. Tab
// and Shift+Tab are the page's: nothing, and the browser moves the focus off the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kit/key_positions.h"
#include "platform/pc.h"

namespace pc {

// Modifier bits, as the page reads them from the event (getModifierState).
namespace dom {
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kCtrl = 1u << 1;
inline constexpr unsigned kAlt = 1u << 2;
inline constexpr unsigned kMeta = 1u << 3;
inline constexpr unsigned kAltGraph = 1u << 4;
inline constexpr unsigned kCapsLock = 1u << 5;
inline constexpr unsigned kNumLock = 1u << 6;
} // namespace dom

// The longest code is "NumpadMultiply"; anything longer is no key of the table.
inline constexpr int kDomCodeBytes = 32;

struct DomKey {
    std::string_view code;  // the event's code: the key's position
    char32_t character = 0; // the event's key when it is one character, else 0
    unsigned modifiers = 0; // dom:: bits
};

struct PageKey {
    KeyAction action = KeyAction::None;
    Keystroke keystroke{};
    // The browser's own use of the key is suppressed (Backspace, the arrows, F-keys
    // ...), except with Ctrl or Meta held, whose shortcuts stay the browser's.
    bool preventDefault = false;
};

PageKey MapDomKey(const DomKey& key);

// The position a DOM code names, false for a code of no PC key.
bool DomCodePosition(std::string_view code, KeyPosition& position);

} // namespace pc
