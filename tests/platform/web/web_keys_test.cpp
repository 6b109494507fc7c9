// The page's keys: what the user's layout types arrives as its CP437 character with the scan
// code of the key's position; keys without a character by position and modifiers; the
// browser keeps its shortcuts (Ctrl, Meta) and keys the program does not take.
#include <gtest/gtest.h>

#include "platform/web/web_keys.h"

namespace pc {
namespace {

TEST(WebKeys, DomEventsGiveTheBiosKeystrokes) {
    struct Case {
        const char* name;
        DomKey key;
        PageKeyAction action;
        Keystroke keystroke;
        bool preventDefault;
    };
    const Case cases[] = {
        {"a", {"KeyA", U'a', 0}, PageKeyAction::Keystroke, {'a', 0x1E}, true},
        {"Shift+a", {"KeyA", U'A', dom::kShift}, PageKeyAction::Keystroke, {'A', 0x1E}, true},
        {"z on a German layout, at the US Y",
         {"KeyY", U'z', 0},
         PageKeyAction::Keystroke,
         {'z', 0x15},
         true},
        {"é on a French layout's 2",
         {"Digit2", U'é', 0},
         PageKeyAction::Keystroke,
         {0x82, 0x03},
         true},
        {"AltGr+q on a German layout types @",
         {"KeyQ", U'@', dom::kCtrl | dom::kAlt | dom::kAltGraph},
         PageKeyAction::Keystroke,
         {'@', 0x10},
         true},
        {"a character CP437 lacks", {"KeyE", U'€', dom::kAltGraph}, PageKeyAction::None, {}, false},
        {"space", {"Space", U' ', 0}, PageKeyAction::Keystroke, {' ', 0x39}, true},
        {"Enter", {"Enter", 0, 0}, PageKeyAction::Keystroke, {13, 0x1C}, true},
        {"keypad Enter", {"NumpadEnter", 0, 0}, PageKeyAction::Keystroke, {13, 0x1C}, true},
        {"Alt+Enter is the page's full screen",
         {"Enter", 0, dom::kAlt},
         PageKeyAction::ToggleFullScreen,
         {},
         true},
        {"Escape", {"Escape", 0, 0}, PageKeyAction::Keystroke, {27, 0x01}, true},
        {"Backspace", {"Backspace", 0, 0}, PageKeyAction::Keystroke, {8, 0x0E}, true},
        {"Tab", {"Tab", 0, 0}, PageKeyAction::Keystroke, {9, 0x0F}, true},
        {"Shift+Tab", {"Tab", 0, dom::kShift}, PageKeyAction::Keystroke, {0, 0x0F}, true},
        {"Left", {"ArrowLeft", 0, 0}, PageKeyAction::Keystroke, {0, 0x4B}, true},
        {"Down", {"ArrowDown", 0, 0}, PageKeyAction::Keystroke, {0, 0x50}, true},
        {"F1", {"F1", 0, 0}, PageKeyAction::Keystroke, {0, 0x3B}, true},
        {"keypad 7 with Num Lock",
         {"Numpad7", U'7', dom::kNumLock},
         PageKeyAction::Keystroke,
         {'7', 0x47},
         true},
        {"keypad 7 without: Home", {"Numpad7", 0, 0}, PageKeyAction::Keystroke, {0, 0x47}, true},
        {"Ctrl+R reaches the program and still reloads",
         {"KeyR", U'r', dom::kCtrl},
         PageKeyAction::Keystroke,
         {18, 0x13},
         false},
        {"Alt+x", {"KeyX", U'x', dom::kAlt}, PageKeyAction::Keystroke, {0, 0x2D}, true},
        {"Meta+c stays the browser's copy",
         {"KeyC", U'c', dom::kMeta},
         PageKeyAction::None,
         {},
         false},
        {"a character typed on a touch keyboard, no position",
         {"", U'x', 0},
         PageKeyAction::Keystroke,
         {'x', 0},
         true},
        {"Shift alone", {"ShiftLeft", 0, dom::kShift}, PageKeyAction::None, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageKey key = MapDomKey(c.key);
        EXPECT_EQ(key.action, c.action);
        EXPECT_EQ(key.keystroke, c.keystroke);
        EXPECT_EQ(key.preventDefault, c.preventDefault);
    }
}

} // namespace
} // namespace pc
