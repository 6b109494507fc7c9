// Window keys as PC keystrokes, and the host's own full-screen keys.
#include <gtest/gtest.h>

#include "platform/window/window_keys.h"

namespace {

struct Case {
    const char* name;
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    pc::KeyAction action;
    pc::Keystroke keystroke;
};

TEST(WindowKeys, KeysGiveTheBiosKeystrokes) {
    const Case cases[] = {
        {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, pc::KeyAction::Keystroke, {27, 0x01}},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, pc::KeyAction::Keystroke, {13, 0x1C}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, pc::KeyAction::Keystroke, {13, 0x1C}},
        {"a", SDL_SCANCODE_A, KMOD_NONE, pc::KeyAction::Keystroke, {'a', 0x1E}},
        {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, pc::KeyAction::Keystroke, {'A', 0x1E}},
        {"Caps Lock q", SDL_SCANCODE_Q, KMOD_CAPS, pc::KeyAction::Keystroke, {'Q', 0x10}},
        {"Caps Lock Shift+q",
         SDL_SCANCODE_Q,
         KMOD_CAPS | KMOD_RSHIFT,
         pc::KeyAction::Keystroke,
         {'q', 0x10}},
        {"Ctrl-C", SDL_SCANCODE_C, KMOD_LCTRL, pc::KeyAction::Keystroke, {3, 0x2E}},
        {"Alt+x", SDL_SCANCODE_X, KMOD_LALT, pc::KeyAction::Keystroke, {0, 0x2D}},
        {"Alt+1", SDL_SCANCODE_1, KMOD_LALT, pc::KeyAction::Keystroke, {0, 0x78}},
        {"Alt+=", SDL_SCANCODE_EQUALS, KMOD_LALT, pc::KeyAction::Keystroke, {0, 0x83}},
        {"Alt+Space", SDL_SCANCODE_SPACE, KMOD_LALT, pc::KeyAction::Keystroke, {' ', 0x39}},
        {"Alt+] is no standard keystroke",
         SDL_SCANCODE_RIGHTBRACKET,
         KMOD_LALT,
         pc::KeyAction::None,
         {}},
        {"Alt+Escape is none either", SDL_SCANCODE_ESCAPE, KMOD_LALT, pc::KeyAction::None, {}},
        {"Ctrl-Break", SDL_SCANCODE_PAUSE, KMOD_RCTRL, pc::KeyAction::Keystroke, {0, 0}},
        {"Pause alone", SDL_SCANCODE_PAUSE, KMOD_NONE, pc::KeyAction::None, {}},
        {"Ctrl+[ is Escape",
         SDL_SCANCODE_LEFTBRACKET,
         KMOD_LCTRL,
         pc::KeyAction::Keystroke,
         {27, 0x1A}},
        {"Shift+1", SDL_SCANCODE_1, KMOD_LSHIFT, pc::KeyAction::Keystroke, {'!', 0x02}},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, pc::KeyAction::Keystroke, {' ', 0x39}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, pc::KeyAction::Keystroke, {8, 0x0E}},
        {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, pc::KeyAction::Keystroke, {0, 0x0F}},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, pc::KeyAction::Keystroke, {0, 0x3B}},
        {"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, pc::KeyAction::Keystroke, {0, 0x54}},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, pc::KeyAction::Keystroke, {0, 0x44}},
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, pc::KeyAction::Keystroke, {0, 0x48}},
        {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, pc::KeyAction::Keystroke, {0, 0x4B}},
        {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, pc::KeyAction::Keystroke, {0, 0x53}},
        {"keypad 8, Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, pc::KeyAction::Keystroke, {'8', 0x48}},
        {"keypad 8 is Up", SDL_SCANCODE_KP_8, KMOD_NONE, pc::KeyAction::Keystroke, {0, 0x48}},
        {"keypad +", SDL_SCANCODE_KP_PLUS, KMOD_NONE, pc::KeyAction::Keystroke, {'+', 0x4E}},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, pc::KeyAction::ToggleFullScreen, {}},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, pc::KeyAction::ToggleFullScreen, {}},
        {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, pc::KeyAction::None, {}},
    };
    for (const Case& c : cases) {
        const pc::WindowKey key = pc::MapWindowKey(c.scancode, c.modifiers);
        EXPECT_EQ(key.action, c.action) << c.name;
        if (c.action == pc::KeyAction::Keystroke) {
            EXPECT_EQ(key.keystroke.character, c.keystroke.character) << c.name;
            EXPECT_EQ(key.keystroke.scanCode, c.keystroke.scanCode) << c.name;
        }
    }
}

TEST(WindowKeys, OnlyTheEscapeKeyAndCtrlBracketTypeCode27) {
    for (int code = SDL_SCANCODE_A; code < SDL_SCANCODE_APP2; ++code) {
        for (std::uint16_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT}) {
            const auto scancode = static_cast<SDL_Scancode>(code);
            const pc::WindowKey key = pc::MapWindowKey(scancode, modifiers);
            if (key.action != pc::KeyAction::Keystroke) continue;
            // an extended keystroke's scan code is read as a code of its own
            EXPECT_FALSE(key.keystroke.character == 0 && key.keystroke.scanCode == 27)
                << SDL_GetScancodeName(scancode) << " " << modifiers;
            if (key.keystroke.character != 27) continue;
            const bool escape = scancode == SDL_SCANCODE_ESCAPE && modifiers != KMOD_LALT;
            const bool bracket = scancode == SDL_SCANCODE_LEFTBRACKET && modifiers == KMOD_LCTRL;
            EXPECT_TRUE(escape || bracket) << SDL_GetScancodeName(scancode) << " " << modifiers;
        }
    }
}

} // namespace
