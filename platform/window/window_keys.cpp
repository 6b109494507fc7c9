// The keystroke table: per key its PC scan code and the character codes it gives plain, with
// Shift and with Ctrl (0 where the BIOS gives none), as the US keyboard BIOS does.
#include "window_keys.h"

#include <array>

namespace pc {

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
    std::uint8_t plain;
    std::uint8_t shifted;
    std::uint8_t control;
};

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kRubout = 127;
constexpr std::uint8_t kFileSeparator = 28;   // Ctrl+Backslash
constexpr std::uint8_t kGroupSeparator = 29;  // Ctrl+]
constexpr std::uint8_t kUnitSeparator = 31;   // Ctrl+-
constexpr std::uint8_t kFirstControlCode = 1; // Ctrl+A
constexpr std::uint8_t kEscapeScanCode = 0x01;

// Keys that type characters. Letters are in their own table below.
constexpr std::array<KeyRow, 26> kCharacterKeys = {{
    {SDL_SCANCODE_ESCAPE, kEscapeScanCode, kEscape, kEscape, kEscape},
    {SDL_SCANCODE_1, 0x02, '1', '!', 0},
    {SDL_SCANCODE_2, 0x03, '2', '@', 0},
    {SDL_SCANCODE_3, 0x04, '3', '#', 0},
    {SDL_SCANCODE_4, 0x05, '4', '$', 0},
    {SDL_SCANCODE_5, 0x06, '5', '%', 0},
    {SDL_SCANCODE_6, 0x07, '6', '^', 30},
    {SDL_SCANCODE_7, 0x08, '7', '&', 0},
    {SDL_SCANCODE_8, 0x09, '8', '*', 0},
    {SDL_SCANCODE_9, 0x0A, '9', '(', 0},
    {SDL_SCANCODE_0, 0x0B, '0', ')', 0},
    {SDL_SCANCODE_MINUS, 0x0C, '-', '_', kUnitSeparator},
    {SDL_SCANCODE_EQUALS, 0x0D, '=', '+', 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, kBackspace, kBackspace, kRubout},
    {SDL_SCANCODE_TAB, 0x0F, kTab, 0, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', kEscape},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', kGroupSeparator},
    {SDL_SCANCODE_RETURN, 0x1C, kCarriageReturn, kCarriageReturn, kLineFeed},
    {SDL_SCANCODE_KP_ENTER, 0x1C, kCarriageReturn, kCarriageReturn, kLineFeed},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', 0},
    {SDL_SCANCODE_GRAVE, 0x29, '`', '~', 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', kFileSeparator},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<', 0},
    {SDL_SCANCODE_PERIOD, 0x34, '.', '>', 0},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?', 0},
}};

constexpr KeyRow kSpaceKey = {SDL_SCANCODE_SPACE, 0x39, ' ', ' ', ' '};

// Scan codes of A..Z.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Keys that give character 0 and a scan code: plain, Shift, Ctrl scan codes.
struct ExtendedRow {
    SDL_Scancode scancode;
    std::uint8_t plain;
    std::uint8_t shifted;
    std::uint8_t control;
};

constexpr std::array<ExtendedRow, 21> kExtendedKeys = {{
    {SDL_SCANCODE_F1, 0x3B, 0x54, 0x5E},       {SDL_SCANCODE_F2, 0x3C, 0x55, 0x5F},
    {SDL_SCANCODE_F3, 0x3D, 0x56, 0x60},       {SDL_SCANCODE_F4, 0x3E, 0x57, 0x61},
    {SDL_SCANCODE_F5, 0x3F, 0x58, 0x62},       {SDL_SCANCODE_F6, 0x40, 0x59, 0x63},
    {SDL_SCANCODE_F7, 0x41, 0x5A, 0x64},       {SDL_SCANCODE_F8, 0x42, 0x5B, 0x65},
    {SDL_SCANCODE_F9, 0x43, 0x5C, 0x66},       {SDL_SCANCODE_F10, 0x44, 0x5D, 0x67},
    {SDL_SCANCODE_F12, 0x86, 0x88, 0x8A},      {SDL_SCANCODE_HOME, 0x47, 0x47, 0x77},
    {SDL_SCANCODE_UP, 0x48, 0x48, 0x8D},       {SDL_SCANCODE_PAGEUP, 0x49, 0x49, 0x84},
    {SDL_SCANCODE_LEFT, 0x4B, 0x4B, 0x73},     {SDL_SCANCODE_RIGHT, 0x4D, 0x4D, 0x74},
    {SDL_SCANCODE_END, 0x4F, 0x4F, 0x75},      {SDL_SCANCODE_DOWN, 0x50, 0x50, 0x91},
    {SDL_SCANCODE_PAGEDOWN, 0x51, 0x51, 0x76}, {SDL_SCANCODE_INSERT, 0x52, 0x52, 0x92},
    {SDL_SCANCODE_DELETE, 0x53, 0x53, 0x93},
}};

// Keypad keys: scan code, the character with Num Lock on, and the cursor key they act as with
// Num Lock off (0: the key types its character either way).
struct KeypadRow {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
    std::uint8_t character;
    bool cursorWithoutNumLock;
};

constexpr std::array<KeypadRow, 15> kKeypadKeys = {{
    {SDL_SCANCODE_KP_7, 0x47, '7', true},
    {SDL_SCANCODE_KP_8, 0x48, '8', true},
    {SDL_SCANCODE_KP_9, 0x49, '9', true},
    {SDL_SCANCODE_KP_4, 0x4B, '4', true},
    {SDL_SCANCODE_KP_5, 0x4C, '5', true},
    {SDL_SCANCODE_KP_6, 0x4D, '6', true},
    {SDL_SCANCODE_KP_1, 0x4F, '1', true},
    {SDL_SCANCODE_KP_2, 0x50, '2', true},
    {SDL_SCANCODE_KP_3, 0x51, '3', true},
    {SDL_SCANCODE_KP_0, 0x52, '0', true},
    {SDL_SCANCODE_KP_PERIOD, 0x53, '.', true},
    {SDL_SCANCODE_KP_MINUS, 0x4A, '-', false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, '+', false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', false},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, '/', false},
}};

WindowKey Press(std::uint8_t character, std::uint8_t scanCode) {
    return WindowKey{KeyAction::Keystroke, Keystroke{character, scanCode}};
}

WindowKey MapLetter(int letter, bool shift, bool control, bool alt, bool capsLock) {
    const std::uint8_t scanCode = kLetterScanCodes[static_cast<std::size_t>(letter)];
    if (alt) return Press(0, scanCode);
    if (control) return Press(static_cast<std::uint8_t>(kFirstControlCode + letter), scanCode);
    const bool upper = shift != capsLock;
    return Press(static_cast<std::uint8_t>((upper ? 'A' : 'a') + letter), scanCode);
}

// The BIOS standard keyboard read knows Alt only with letters, the top-row digits, "-" and
// "=" (scan codes 78h-83h) and Space; Alt with the other keys is an enhanced keystroke that
// the intro's read never sees. In particular no key yields a held scan code of 27.
constexpr std::uint8_t kFirstDigitRowScanCode = 0x02; // "1"
constexpr std::uint8_t kLastDigitRowScanCode = 0x0D;  // "="
constexpr std::uint8_t kAltDigitRowOffset = 0x76;     // Alt+1 is 78h

WindowKey MapAltKey(const KeyRow& row) {
    if (row.scanCode >= kFirstDigitRowScanCode && row.scanCode <= kLastDigitRowScanCode)
        return Press(0, static_cast<std::uint8_t>(row.scanCode + kAltDigitRowOffset));
    if (row.scanCode == kSpaceKey.scanCode) return Press(' ', kSpaceKey.scanCode);
    return WindowKey{};
}

WindowKey MapCharacterKey(const KeyRow& row, bool shift, bool control, bool alt) {
    if (alt) return MapAltKey(row);
    if (control) return row.control == 0 ? WindowKey{} : Press(row.control, row.scanCode);
    const std::uint8_t character = shift ? row.shifted : row.plain;
    return Press(character, row.scanCode);
}

} // namespace

WindowKey MapWindowKey(SDL_Scancode scancode, std::uint16_t modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (scancode == SDL_SCANCODE_F11 || (alt && enter))
        return WindowKey{KeyAction::ToggleFullScreen, {}};
    if (scancode == SDL_SCANCODE_PAUSE && control) return Press(0, 0); // Ctrl-Break
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return MapLetter(scancode - SDL_SCANCODE_A, shift, control, alt,
                         (modifiers & KMOD_CAPS) != 0);
    if (scancode == kSpaceKey.scancode) return MapCharacterKey(kSpaceKey, shift, control, alt);
    for (const KeyRow& row : kCharacterKeys)
        if (row.scancode == scancode) return MapCharacterKey(row, shift, control, alt);
    for (const ExtendedRow& row : kExtendedKeys) {
        if (row.scancode != scancode) continue;
        return Press(0, control ? row.control : shift ? row.shifted : row.plain);
    }
    for (const KeypadRow& row : kKeypadKeys) {
        if (row.scancode != scancode) continue;
        const bool numLock = (modifiers & KMOD_NUM) != 0;
        if (row.cursorWithoutNumLock && numLock == shift) return Press(0, row.scanCode);
        return Press(row.character, row.scanCode);
    }
    return WindowKey{};
}

} // namespace pc
