// Window key presses as the BIOS keystrokes a PC keyboard gives (US layout, INT 16h
// standard read): a character code and a scan code; extended keys have character 0.
#pragma once

#include <SDL_keyboard.h>

#include "platform/pc.h"

namespace pc {

enum class KeyAction {
    None,             // a key the PC keyboard has no keystroke for (Shift alone, F11 ...)
    Keystroke,        // push the keystroke
    ToggleFullScreen, // Alt+Enter, F11: the host's own keys
};

struct WindowKey {
    KeyAction action = KeyAction::None;
    Keystroke keystroke{};
};

// modifiers are SDL_Keymod bits (KMOD_SHIFT, KMOD_CTRL, KMOD_ALT, KMOD_NUM, KMOD_CAPS).
WindowKey MapWindowKey(SDL_Scancode scancode, std::uint16_t modifiers);

} // namespace pc
