// Window keys as PC keystrokes, modified keys by the standard read's rules, and the host's own
// full-screen keys.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/window/window_keys.h"

namespace {

// Turns pairs of SDL scancode and modifier state into keystrokes through pc::MapWindowKey and
// compares the results with expected ones. Two tests hold tables of these rows and hand them to
// ExpectKeys, a third builds whole SDL_Keysym values so that the layout's character takes part,
// and the last sweeps a range of scancodes for a rule no single row can prove. The tests share no
// state and can run in any order. A row's name serves only to label a failure.
struct Case {
    const char* name;
    SDL_Scancode scancode;
    // KMOD bits or'ed together. SDL has separate bits for left and right, and the locks
    // (KMOD_CAPS, KMOD_NUM) are bits here too, so the rows mix sides to show that either one
    // counts.
    std::uint16_t modifiers;
    pc::KeyAction action;
    // Character first, then scan code. It is compared only when action is Keystroke, so the {} in
    // other rows is filler and says nothing about what the mapping returns.
    pc::Keystroke keystroke;
};

// Taking the array by reference lets N be deduced, so a row added to a table is run without a
// count to keep in step.
template <std::size_t N>
void ExpectKeys(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        const pc::WindowKey key = pc::MapWindowKey(c.scancode, c.modifiers);
        // EXPECT, not ASSERT: a failing row is reported by name and the rows after it still run.
        EXPECT_EQ(key.action, c.action) << c.name;
        // Asks what the row expects, not what came back, so a key that wrongly gives None has its
        // keystroke compared as well.
        if (c.action == pc::KeyAction::Keystroke) {
            EXPECT_EQ(key.keystroke.character, c.keystroke.character) << c.name;
            EXPECT_EQ(key.keystroke.scanCode, c.keystroke.scanCode) << c.name;
        }
    }
}

TEST(WindowKeys, KeysGiveTheBiosKeystrokes) {
    // Shift and Caps Lock cancel out on letters: either alone gives 'Q', both give 'q'. Ctrl takes
    // 64 off the character, so Ctrl-C is 67 - 64 = 3 and Ctrl+[ is 91 - 64 = 27, where scan code
    // 0x1A still tells it from the Escape key's 0x01. Ctrl-Break is a real keystroke of {0, 0}, so
    // only the action separates it from no key at all.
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
    ExpectKeys(cases);
}

// The same rules as the terminal's modified keys: the standard read's code, or nothing.
TEST(WindowKeys, ModifiedKeysGiveTheStandardReadsCodesOrNothing) {
    using pc::KeyAction;
    constexpr auto kPress = KeyAction::Keystroke;
    constexpr auto kNothing = KeyAction::None;
    // Function keys run in tens: Ctrl+Fn is 93 + n (F1 94, F10 103) and Alt+Fn is 103 + n (104 to
    // 113). Alt outranks Ctrl, so Ctrl+Alt+Left gives nothing, as Alt+Left does. On the keypad
    // digits Shift reverses Num Lock: both together give Up, Shift alone gives '8', each with scan
    // code 72. With Ctrl held, keypad 8 gives nothing even under Num Lock, just like Ctrl+Up.
    const Case cases[] = {
        {"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, kPress, {0, 115}},
        {"Ctrl+Right", SDL_SCANCODE_RIGHT, KMOD_RCTRL, kPress, {0, 116}},
        {"Ctrl+Home", SDL_SCANCODE_HOME, KMOD_LCTRL, kPress, {0, 119}},
        {"Ctrl+End", SDL_SCANCODE_END, KMOD_LCTRL, kPress, {0, 117}},
        {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, KMOD_LCTRL, kPress, {0, 132}},
        {"Ctrl+PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, kPress, {0, 118}},
        {"Ctrl+Shift+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL | KMOD_LSHIFT, kPress, {0, 115}},
        {"Shift+Up", SDL_SCANCODE_UP, KMOD_LSHIFT, kPress, {0, 72}},
        {"Shift+Left", SDL_SCANCODE_LEFT, KMOD_RSHIFT, kPress, {0, 75}},
        {"Alt+Up", SDL_SCANCODE_UP, KMOD_LALT, kNothing, {}},
        {"Alt+Left", SDL_SCANCODE_LEFT, KMOD_LALT, kNothing, {}},
        {"Ctrl+Alt+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL | KMOD_LALT, kNothing, {}},
        {"Ctrl+Up", SDL_SCANCODE_UP, KMOD_LCTRL, kNothing, {}},
        {"Ctrl+Down", SDL_SCANCODE_DOWN, KMOD_LCTRL, kNothing, {}},
        {"Ctrl+Insert", SDL_SCANCODE_INSERT, KMOD_LCTRL, kNothing, {}},
        {"Ctrl+Delete", SDL_SCANCODE_DELETE, KMOD_LCTRL, kNothing, {}},
        {"Alt+Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LALT, kNothing, {}},
        {"Alt+Tab", SDL_SCANCODE_TAB, KMOD_LALT, kNothing, {}},
        {"Ctrl+Tab", SDL_SCANCODE_TAB, KMOD_LCTRL, kNothing, {}},
        {"Shift+F10", SDL_SCANCODE_F10, KMOD_LSHIFT, kPress, {0, 93}},
        {"Ctrl+F1", SDL_SCANCODE_F1, KMOD_LCTRL, kPress, {0, 94}},
        {"Ctrl+F10", SDL_SCANCODE_F10, KMOD_LCTRL, kPress, {0, 103}},
        {"Alt+F1", SDL_SCANCODE_F1, KMOD_LALT, kPress, {0, 104}},
        {"Alt+F10", SDL_SCANCODE_F10, KMOD_RALT, kPress, {0, 113}},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, kPress, {0, 134}},
        {"Shift+F12", SDL_SCANCODE_F12, KMOD_LSHIFT, kNothing, {}},
        {"Ctrl+F12", SDL_SCANCODE_F12, KMOD_LCTRL, kNothing, {}},
        {"Alt+F12", SDL_SCANCODE_F12, KMOD_LALT, kNothing, {}},
        {"Ctrl+Alt+x is Alt+x", SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LALT, kPress, {0, 0x2D}},
        {"Alt+Shift+O", SDL_SCANCODE_O, KMOD_LALT | KMOD_LSHIFT, kPress, {0, 24}},
        {"Alt+-", SDL_SCANCODE_MINUS, KMOD_LALT, kPress, {0, 130}},
        {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, kPress, {127, 14}},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, kPress, {10, 28}},
        {"Ctrl+2 is NUL", SDL_SCANCODE_2, KMOD_LCTRL, kPress, {0, 3}},
        {"Ctrl+6", SDL_SCANCODE_6, KMOD_LCTRL, kPress, {30, 7}},
        {"Ctrl+1 is none", SDL_SCANCODE_1, KMOD_LCTRL, kNothing, {}},
        {"Ctrl+keypad 4 is Ctrl+Left", SDL_SCANCODE_KP_4, KMOD_LCTRL, kPress, {0, 115}},
        {"Ctrl+keypad 8", SDL_SCANCODE_KP_8, KMOD_LCTRL | KMOD_NUM, kNothing, {}},
        {"Alt+keypad 7", SDL_SCANCODE_KP_7, KMOD_LALT | KMOD_NUM, kNothing, {}},
        {"Num Lock Shift keypad 8 is Up",
         SDL_SCANCODE_KP_8,
         KMOD_NUM | KMOD_LSHIFT,
         kPress,
         {0, 72}},
        {"Shift keypad 8 is 8", SDL_SCANCODE_KP_8, KMOD_LSHIFT, kPress, {'8', 72}},
        {"Shift keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_LSHIFT, kPress, {'/', 0x35}},
        {"Ctrl keypad +", SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, kNothing, {}},
    };
    ExpectKeys(cases);
}

// A key whose layout types a character outside ASCII leaves it to text input.
TEST(WindowKeys, LayoutCharactersComeAsText) {
    // Builds the event's key with scancode and sym set apart, so a layout can be imitated whose 2
    // key types something other than '2'.
    const auto keysym = [](SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t modifiers) {
        SDL_Keysym result{};
        result.scancode = scancode;
        result.sym = sym;
        result.mod = modifiers;
        return result;
    };
    // 0xE9 is 233, above ASCII's 127. A keystroke here as well as the text input would enter the
    // key twice.
    EXPECT_EQ(pc::MapWindowKey(keysym(SDL_SCANCODE_2, 0xE9, KMOD_NONE)).action,
              pc::KeyAction::None); // e acute on the 2 key
    // With Alt the key's position decides and the layout's character does not matter: Alt+1 is 120
    // (0x78), so the 2 key gives 121.
    const pc::WindowKey alt = pc::MapWindowKey(keysym(SDL_SCANCODE_2, 0xE9, KMOD_LALT));
    EXPECT_EQ(alt.action, pc::KeyAction::Keystroke);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(alt.keystroke, (pc::Keystroke{0, 121}));
    EXPECT_EQ(pc::MapWindowKey(keysym(SDL_SCANCODE_2, SDLK_2, KMOD_NONE)).keystroke,
              (pc::Keystroke{'2', 3}));
    // SDL sets a high bit in the sym of keys that type no character, so SDLK_UP is far above 127
    // too. It must still map, and a plain test for sym > 127 would lose the arrows.
    EXPECT_EQ(pc::MapWindowKey(keysym(SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE)).keystroke,
              (pc::Keystroke{0, 72}));
}

// Code 27 can arrive as a character or as the scan code beside character 0, and both are checked.
// The second is what Alt+] would give, since its key has scan code 0x1B, one after the 0x1A of [.
TEST(WindowKeys, OnlyTheEscapeKeyAndCtrlBracketTypeCode27) {
    // Counts in int because an enum has no ++. The range has gaps, so the mapping is also called
    // with numbers that name no key.
    for (int code = SDL_SCANCODE_A; code < SDL_SCANCODE_APP2; ++code) {
        // One modifier at a time; combinations such as Ctrl+Alt are left to the tables.
        for (std::uint16_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT}) {
            const auto scancode = static_cast<SDL_Scancode>(code);
            const pc::WindowKey key = pc::MapWindowKey(scancode, modifiers);
            if (key.action != pc::KeyAction::Keystroke) continue;
            // an extended keystroke's scan code is read as a code of its own
            EXPECT_FALSE(key.keystroke.character == 0 && key.keystroke.scanCode == 27)
                << SDL_GetScancodeName(scancode) << " " << modifiers;
            if (key.keystroke.character != 27) continue;
            // Alt+Escape is left out because it must give no keystroke. This only permits 27 for
            // the other states; that Escape and Ctrl+[ really give it is proved by the first
            // table.
            const bool escape = scancode == SDL_SCANCODE_ESCAPE && modifiers != KMOD_LALT;
            // Comparing with == is enough because the loop passes a single flag; with combined
            // modifiers it would have to test the bit.
            const bool bracket = scancode == SDL_SCANCODE_LEFTBRACKET && modifiers == KMOD_LCTRL;
            EXPECT_TRUE(escape || bracket) << SDL_GetScancodeName(scancode) << " " << modifiers;
        }
    }
}

// Keypad digits under Alt build a code, typed as that character with scan code 0 when Alt is
// released: Num Lock and Shift make no difference, the code is kept in a byte, 0 types
// nothing; other keys under Alt, and the keypad under Ctrl+Alt, are not taken.
TEST(WindowKeys, AltWithKeypadDigitsTypesTheCharacterCodeOnAltsRelease) {
    constexpr std::uint16_t kAlt = KMOD_LALT;
    constexpr std::uint16_t kAltNum = KMOD_LALT | KMOD_NUM;
    const struct {
        const char* name;
        std::uint16_t modifiers;
        std::vector<SDL_Scancode> keys;
        bool taken;
        std::optional<pc::Keystroke> typed;
    } cases[] = {
        {"126 is a tilde",
         kAlt,
         {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_6},
         true,
         pc::Keystroke{'~', 0}},
        {"65 is A, Num Lock on",
         kAltNum,
         {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5},
         true,
         pc::Keystroke{'A', 0}},
        {"1 2 7 is the house",
         KMOD_RALT | KMOD_LSHIFT,
         {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_7},
         true,
         pc::Keystroke{127, 0}},
        {"027 is Escape",
         kAlt,
         {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_7},
         true,
         pc::Keystroke{27, 0}},
        {"256 + 65 is A",
         kAlt,
         {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_1},
         true,
         pc::Keystroke{'A', 0}},
        {"1000 is 232",
         kAlt,
         {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0},
         true,
         pc::Keystroke{232, 0}},
        {"0 types nothing", kAlt, {SDL_SCANCODE_KP_0}, true, std::nullopt},
        {"256 types nothing",
         kAlt,
         {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6},
         true,
         std::nullopt},
        {"Alt alone types nothing", kAlt, {}, false, std::nullopt},
        {"the top row's digits are Alt+digit keystrokes",
         kAlt,
         {SDL_SCANCODE_6},
         false,
         std::nullopt},
        {"keypad period", kAlt, {SDL_SCANCODE_KP_PERIOD}, false, std::nullopt},
        {"Ctrl+Alt leaves the keypad",
         KMOD_LCTRL | KMOD_LALT,
         {SDL_SCANCODE_KP_6},
         false,
         std::nullopt},
        {"no Alt", KMOD_NUM, {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        pc::AltCodeEntry entry;
        for (const SDL_Scancode key : c.keys) {
            SDL_Keysym press{};
            press.scancode = key;
            press.mod = c.modifiers;
            EXPECT_EQ(pc::TakeAltCodeDigit(entry, press), c.taken) << c.name;
        }
        SDL_Keysym release{};
        release.scancode = (c.modifiers & KMOD_RALT) != 0 ? SDL_SCANCODE_RALT : SDL_SCANCODE_LALT;
        release.mod = static_cast<std::uint16_t>(c.modifiers & ~KMOD_ALT);
        EXPECT_EQ(pc::AltCodeOnRelease(entry, release), c.typed) << c.name;
        EXPECT_EQ(pc::AltCodeOnRelease(entry, release), std::nullopt) << c.name << ": again";
    }
}

// Only Alt's release types the code, and only when no Alt is left held.
TEST(WindowKeys, TheAltCodeWaitsForTheLastAltsRelease) {
    pc::AltCodeEntry entry;
    SDL_Keysym press{};
    press.scancode = SDL_SCANCODE_KP_6;
    press.mod = KMOD_LALT | KMOD_RALT;
    EXPECT_TRUE(pc::TakeAltCodeDigit(entry, press));
    press.scancode = SDL_SCANCODE_KP_5;
    EXPECT_TRUE(pc::TakeAltCodeDigit(entry, press));
    SDL_Keysym release{};
    release.scancode = SDL_SCANCODE_KP_5;
    release.mod = KMOD_LALT | KMOD_RALT;
    EXPECT_EQ(pc::AltCodeOnRelease(entry, release), std::nullopt) << "a digit's release";
    release.scancode = SDL_SCANCODE_RALT;
    release.mod = KMOD_LALT;
    EXPECT_EQ(pc::AltCodeOnRelease(entry, release), std::nullopt) << "left Alt still held";
    release.scancode = SDL_SCANCODE_LALT;
    release.mod = KMOD_NONE;
    EXPECT_EQ(pc::AltCodeOnRelease(entry, release), (pc::Keystroke{'A', 0}));
}

} // namespace
