// The window's key table: per SDL key the PC key (its scan code) it stands for. The keystroke
// comes from the BIOS table; only the keypad reads Num Lock here: its digit keys type digits
// with Num Lock on (Shift inverts), else they are the cursor keys they double.
#include "window_keys.h"

#include <optional>

#include "platform/keys.h"

namespace pc {

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
};

// Letters, the digit row and F1-F10 are in keyboard order in both numberings; these are the
// other keys.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, scan::kEscape},
    {SDL_SCANCODE_MINUS, scan::kMinus},
    {SDL_SCANCODE_EQUALS, scan::kEquals},
    {SDL_SCANCODE_BACKSPACE, scan::kBackspace},
    {SDL_SCANCODE_TAB, scan::kTab},
    {SDL_SCANCODE_LEFTBRACKET, scan::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, scan::kRightBracket},
    {SDL_SCANCODE_RETURN, scan::kEnter},
    {SDL_SCANCODE_KP_ENTER, scan::kEnter},
    {SDL_SCANCODE_SEMICOLON, scan::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, scan::kApostrophe},
    {SDL_SCANCODE_GRAVE, scan::kGrave},
    {SDL_SCANCODE_BACKSLASH, scan::kBackslash},
    {SDL_SCANCODE_COMMA, scan::kComma},
    {SDL_SCANCODE_PERIOD, scan::kPeriod},
    {SDL_SCANCODE_SLASH, scan::kSlash},
    {SDL_SCANCODE_SPACE, scan::kSpace},
    {SDL_SCANCODE_F12, scan::kF12},
    {SDL_SCANCODE_HOME, scan::kHome},
    {SDL_SCANCODE_UP, scan::kUp},
    {SDL_SCANCODE_PAGEUP, scan::kPageUp},
    {SDL_SCANCODE_LEFT, scan::kLeft},
    {SDL_SCANCODE_RIGHT, scan::kRight},
    {SDL_SCANCODE_END, scan::kEnd},
    {SDL_SCANCODE_DOWN, scan::kDown},
    {SDL_SCANCODE_PAGEDOWN, scan::kPageDown},
    {SDL_SCANCODE_INSERT, scan::kInsert},
    {SDL_SCANCODE_DELETE, scan::kDelete},
    {SDL_SCANCODE_KP_MULTIPLY, scan::kKeypadStar},
    {SDL_SCANCODE_KP_MINUS, scan::kKeypadMinus},
    {SDL_SCANCODE_KP_PLUS, scan::kKeypadPlus},
};

// Keypad digit keys: the cursor key each doubles and the digit it types.
struct KeypadRow {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
    char digit;
};

constexpr KeypadRow kKeypadDigits[] = {
    {SDL_SCANCODE_KP_7, scan::kHome, '7'},        {SDL_SCANCODE_KP_8, scan::kUp, '8'},
    {SDL_SCANCODE_KP_9, scan::kPageUp, '9'},      {SDL_SCANCODE_KP_4, scan::kLeft, '4'},
    {SDL_SCANCODE_KP_5, scan::kCentre, '5'},      {SDL_SCANCODE_KP_6, scan::kRight, '6'},
    {SDL_SCANCODE_KP_1, scan::kEnd, '1'},         {SDL_SCANCODE_KP_2, scan::kDown, '2'},
    {SDL_SCANCODE_KP_3, scan::kPageDown, '3'},    {SDL_SCANCODE_KP_0, scan::kInsert, '0'},
    {SDL_SCANCODE_KP_PERIOD, scan::kDelete, '.'},
};

// The keypad's "/" shares the scan code of "/" but types "/" with Shift too.
constexpr Keystroke kKeypadSlash{'/', scan::kSlash};

WindowKey Press(Keystroke keystroke) {
    return WindowKey{KeyAction::Keystroke, keystroke};
}

WindowKey FromBios(std::uint8_t scanCode, std::uint8_t modifiers) {
    const std::optional<Keystroke> keystroke = BiosKeystroke(scanCode, modifiers);
    return keystroke ? Press(*keystroke) : WindowKey{};
}

std::uint8_t PcModifiers(std::uint16_t modifiers) {
    std::uint8_t pc = mod::kNone;
    if ((modifiers & KMOD_SHIFT) != 0) pc |= mod::kShift;
    if ((modifiers & KMOD_CTRL) != 0) pc |= mod::kCtrl;
    if ((modifiers & KMOD_ALT) != 0) pc |= mod::kAlt;
    if ((modifiers & KMOD_CAPS) != 0) pc |= mod::kCapsLock;
    return pc;
}

// Alt with a keypad digit enters a character code on the PC; that is not emulated, so it
// gives nothing, like the cursor keys with Alt.
WindowKey MapKeypadDigit(const KeypadRow& row, std::uint8_t modifiers, bool numLock) {
    const bool plain = (modifiers & (mod::kCtrl | mod::kAlt)) == 0;
    const bool shift = (modifiers & mod::kShift) != 0;
    if (plain && numLock != shift)
        return Press(Keystroke{static_cast<std::uint8_t>(row.digit), row.scanCode});
    return FromBios(row.scanCode, static_cast<std::uint8_t>(modifiers & ~mod::kShift));
}

std::optional<std::uint8_t> OrderedKey(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return scan::kLetters[static_cast<std::size_t>(scancode - SDL_SCANCODE_A)];
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<std::uint8_t>(scan::kOne + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<std::uint8_t>(scan::kF1 + (scancode - SDL_SCANCODE_F1));
    return std::nullopt;
}

} // namespace

WindowKey MapWindowKey(SDL_Scancode scancode, std::uint16_t modifiers) {
    const std::uint8_t pcModifiers = PcModifiers(modifiers);
    const bool alt = (pcModifiers & mod::kAlt) != 0;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (scancode == SDL_SCANCODE_F11 || (alt && enter))
        return WindowKey{KeyAction::ToggleFullScreen, {}};
    if (scancode == SDL_SCANCODE_PAUSE) {
        if ((pcModifiers & mod::kCtrl) != 0) return Press(Keystroke{}); // Ctrl-Break
        return WindowKey{};
    }
    if (const std::optional<std::uint8_t> key = OrderedKey(scancode))
        return FromBios(*key, pcModifiers);
    for (const KeyRow& row : kKeys)
        if (row.scancode == scancode) return FromBios(row.scanCode, pcModifiers);
    for (const KeypadRow& row : kKeypadDigits) {
        if (row.scancode == scancode)
            return MapKeypadDigit(row, pcModifiers, (modifiers & KMOD_NUM) != 0);
    }
    if (scancode == SDL_SCANCODE_KP_DIVIDE && (pcModifiers & (mod::kCtrl | mod::kAlt)) == 0)
        return Press(kKeypadSlash);
    return WindowKey{};
}

WindowKey MapWindowKey(const SDL_Keysym& keysym) {
    const bool typesText = keysym.sym >= 0x80 && (keysym.sym & SDLK_SCANCODE_MASK) == 0;
    if (typesText && (keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0) return WindowKey{};
    return MapWindowKey(keysym.scancode, keysym.mod);
}

} // namespace pc
