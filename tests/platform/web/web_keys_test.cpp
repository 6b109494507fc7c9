// The page's keys: what the user's layout types arrives as its character (ASCII with the
// scan code of the key's position, other characters by the typed-character rule); keys
// without a character go by position through the window's position table, modified keys
// included; the browser keeps its shortcuts (Ctrl, Meta) and the keys the program does not
// take; and every DOM code of a PC key names its USB position.
#include <gtest/gtest.h>

#include "platform/web/web_keys.h"

namespace pc {
namespace {

TEST(WebKeys, DomEventsGiveTheBiosKeystrokes) {
    struct Case {
        const char* name;
        DomKey key;
        KeyAction action;
        Keystroke keystroke;
        bool preventDefault;
    };
    constexpr auto kPress = KeyAction::Keystroke;
    constexpr auto kNothing = KeyAction::None;
    const Case cases[] = {
        {"a", {"KeyA", U'a', 0}, kPress, {'a', 0x1E}, true},
        {"Shift+a", {"KeyA", U'A', dom::kShift}, kPress, {'A', 0x1E}, true},
        {"z on a German layout, at the US Y", {"KeyY", U'z', 0}, kPress, {'z', 0x15}, true},
        {"é on a French layout's 2: the typed-character rule",
         {"Digit2", U'é', 0},
         kPress,
         {0x82, 0},
         true},
        {"AltGr+q on a German layout types @ (Ctrl+Alt as Windows reports it)",
         {"KeyQ", U'@', dom::kCtrl | dom::kAlt | dom::kAltGraph},
         kPress,
         {'@', 0x10},
         true},
        {"a character CP437 lacks", {"KeyE", U'€', dom::kAltGraph}, kNothing, {}, false},
        {"a typed glyph that is a key's byte (◘, 8)", {"", U'◘', 0}, kNothing, {}, false},
        {"a typed ☺ is byte 1", {"", U'☺', 0}, kPress, {1, 0}, true},
        {"a touch keyboard's x: the US key that types it",
         {"", U'x', 0},
         kPress,
         {'x', 0x2D},
         true},
        {"space", {"Space", U' ', 0}, kPress, {' ', 0x39}, true},
        {"Enter", {"Enter", 0, 0}, kPress, {13, 0x1C}, true},
        {"keypad Enter", {"NumpadEnter", 0, 0}, kPress, {13, 0x1C}, true},
        {"Ctrl+Enter", {"Enter", 0, dom::kCtrl}, kPress, {10, 0x1C}, false},
        {"Alt+Enter: full screen", {"Enter", 0, dom::kAlt}, KeyAction::ToggleFullScreen, {}, true},
        {"F11: full screen, as in the window",
         {"F11", 0, 0},
         KeyAction::ToggleFullScreen,
         {},
         true},
        {"Escape", {"Escape", 0, 0}, kPress, {27, 0x01}, true},
        {"Alt+Escape", {"Escape", 0, dom::kAlt}, kNothing, {}, false},
        {"Backspace", {"Backspace", 0, 0}, kPress, {8, 0x0E}, true},
        {"Tab: the page's, it moves the focus on", {"Tab", 0, 0}, kNothing, {}, false},
        {"Shift+Tab: the page's, back", {"Tab", 0, dom::kShift}, kNothing, {}, false},
        {"Left", {"ArrowLeft", 0, 0}, kPress, {0, 0x4B}, true},
        {"Ctrl+Left", {"ArrowLeft", 0, dom::kCtrl}, kPress, {0, 115}, false},
        {"Alt+Up: the standard read has none", {"ArrowUp", 0, dom::kAlt}, kNothing, {}, false},
        {"Down", {"ArrowDown", 0, 0}, kPress, {0, 0x50}, true},
        {"F1", {"F1", 0, 0}, kPress, {0, 0x3B}, true},
        {"Shift+F10", {"F10", 0, dom::kShift}, kPress, {0, 93}, true},
        {"F12", {"F12", 0, 0}, kPress, {0, 134}, true},
        {"keypad 7 with Num Lock types 7",
         {"Numpad7", U'7', dom::kNumLock},
         kPress,
         {'7', 0x47},
         true},
        {"keypad 7 without: Home", {"Numpad7", 0, 0}, kPress, {0, 0x47}, true},
        {"Ctrl+Pause: Ctrl-Break", {"Pause", 0, dom::kCtrl}, kPress, {0, 0}, false},
        {"Ctrl+R reaches the program and still reloads",
         {"KeyR", U'r', dom::kCtrl},
         kPress,
         {18, 0x13},
         false},
        {"Alt+x", {"KeyX", U'x', dom::kAlt}, kPress, {0, 0x2D}, true},
        {"Meta+c stays the system's copy", {"KeyC", U'c', dom::kMeta}, kNothing, {}, false},
        {"Shift alone", {"ShiftLeft", 0, dom::kShift}, kNothing, {}, false},
        {"a code of no PC key", {"AudioVolumeUp", 0, 0}, kNothing, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageKey key = MapDomKey(c.key);
        EXPECT_EQ(key.action, c.action);
        EXPECT_EQ(key.keystroke, c.keystroke);
        EXPECT_EQ(key.preventDefault, c.preventDefault);
    }
}

TEST(WebKeys, DomCodesNameTheirUsbPositions) {
    struct Case {
        std::string_view code;
        // USB HID usage numbers run in sequence within a group: letters from 4, so Z is 4 + 25 =
        // 29, and function keys from 58, so F12 is 58 + 11 = 69. Zero comes after nine, both on
        // the digit row (39) and on the keypad (98).
        int usage; // -1: no position
    };
    // The rows with -1 are near misses: a prefix with nothing after it, one character too many, a
    // lower-case letter, and F0 and F13 on either side of the valid range.
    const Case cases[] = {
        {"KeyA", 4},     {"KeyZ", 29},
        {"Digit1", 30},  {"Digit9", 38},
        {"Digit0", 39},  {"Enter", 40},
        {"Space", 44},   {"Slash", 56},
        {"F1", 58},      {"F10", 67},
        {"F12", 69},     {"Pause", 72},
        {"ArrowUp", 82}, {"NumpadDivide", 84},
        {"Numpad1", 89}, {"Numpad9", 97},
        {"Numpad0", 98}, {"NumpadDecimal", 99},
        {"Key", -1},     {"KeyAB", -1},
        {"Keya", -1},    {"Digit10", -1},
        {"F0", -1},      {"F13", -1},
        {"Numpad", -1},  {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        KeyPosition position{};
        const bool found = DomCodePosition(c.code, position);
        EXPECT_EQ(found, c.usage >= 0);
        // The position is compared only after a successful lookup; for an unknown code the return
        // value is the whole answer.
        if (found) {
            EXPECT_EQ(static_cast<int>(position), c.usage);
        }
    }
}

} // namespace
} // namespace pc
