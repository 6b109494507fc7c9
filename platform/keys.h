// The PC keyboard as the BIOS standard read (INT 16h function 0) gives it, US layout: the
// control bytes, the character codes and scan codes that ReadKeyCode returns, and per key the
// keystroke it gives plain, with Shift, with Ctrl and with Alt.
//
// Hosts name a key by its scan code and the modifiers held, and take the keystroke from
// BiosKeystroke; the programs compare what ReadKeyCode returns with the names in key:: and
// scan::. The BIOS looks at Alt first, then Ctrl, then Shift, so Ctrl+Alt+X is Alt+X and
// Ctrl+Shift+Left is Ctrl+Left. Combinations that only the enhanced read (function 10h)
// reports (Alt+Enter, Alt+Backspace, Alt+arrows, Ctrl+Up, Ctrl+Tab, F11 and F12 with a
// modifier...) have no keystroke in the table: a host gives nothing for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/pc.h"

namespace pc {

// Control bytes, as the terminal, the text console and DOS text files use them.
namespace ascii {
inline constexpr std::uint8_t kNul = 0;
inline constexpr std::uint8_t kCtrlA = 1; // Ctrl+A..Ctrl+Z are 1..26
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kFileSeparator = 28;   // Ctrl+Backslash
inline constexpr std::uint8_t kGroupSeparator = 29;  // Ctrl+]
inline constexpr std::uint8_t kRecordSeparator = 30; // Ctrl+6 (Ctrl+^)
inline constexpr std::uint8_t kUnitSeparator = 31;   // Ctrl+- (Ctrl+_)
inline constexpr std::uint8_t kSpace = 32;
inline constexpr std::uint8_t kDelete = 127;
} // namespace ascii

// Character codes of keystrokes, as ReadKeyCode returns them.
namespace key {
inline constexpr std::uint8_t kExtended = 0; // a key without a character: the scan code follows
inline constexpr std::uint8_t kBackspace = ascii::kBackspace;
inline constexpr std::uint8_t kTab = ascii::kTab;
inline constexpr std::uint8_t kCtrlEnter = ascii::kLineFeed;
inline constexpr std::uint8_t kEnter = ascii::kCarriageReturn;
inline constexpr std::uint8_t kEscape = ascii::kEscape;
inline constexpr std::uint8_t kSpace = ascii::kSpace;
inline constexpr std::uint8_t kCtrlBackspace = ascii::kDelete;
// What the standard read returns for the empty keystroke that Ctrl-Break leaves: Ctrl-C's 3.
inline constexpr std::uint8_t kCtrlBreak = ascii::kCtrlC;
} // namespace key

// Scan codes. For the keys of the main block, the cursor keys and F1-F10 the scan code is the
// key's number on the keyboard; the combinations from 84 on have codes of their own.
namespace scan {
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kOne = 2; // "1".."9", "0", "-", "=" are 2..13
inline constexpr std::uint8_t kTwo = 3;
inline constexpr std::uint8_t kMinus = 12;
inline constexpr std::uint8_t kEquals = 13;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kLeftBracket = 26;
inline constexpr std::uint8_t kRightBracket = 27;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kSemicolon = 39;
inline constexpr std::uint8_t kApostrophe = 40;
inline constexpr std::uint8_t kGrave = 41;
inline constexpr std::uint8_t kBackslash = 43;
inline constexpr std::uint8_t kComma = 51;
inline constexpr std::uint8_t kPeriod = 52;
inline constexpr std::uint8_t kSlash = 53; // also the keypad's "/"
inline constexpr std::uint8_t kKeypadStar = 55;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kF1 = 59; // F1-F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71; // 71..83: the keypad, and the grey keys it doubles
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kKeypadMinus = 74;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kCentre = 76; // keypad 5 without Num Lock
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kKeypadPlus = 78;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kShiftF1 = 84; // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;  // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t kAltF1 = 104;  // Alt+F1..F10 are 104..113
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPageDown = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAltOne = 120; // Alt+1..Alt+9, Alt+0, Alt+-, Alt+= are 120..131
inline constexpr std::uint8_t kCtrlPageUp = 132;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kLast = kF12;

// A..Z.
inline constexpr std::array<std::uint8_t, 26> kLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
} // namespace scan

// Modifier keys held with a key (bits).
namespace mod {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kCtrl = 2;
inline constexpr std::uint8_t kAlt = 4;
inline constexpr std::uint8_t kCapsLock = 8; // letters give the shifted letter, Shift the plain
} // namespace mod

// What one key gives in each shift state; a cell of {0, 0} gives no keystroke.
struct BiosKey {
    Keystroke plain{};
    Keystroke shift{};
    Keystroke ctrl{};
    Keystroke alt{};
};

namespace detail {

constexpr Keystroke Typed(std::uint8_t character, std::uint8_t scanCode) {
    return Keystroke{character, scanCode};
}
constexpr Keystroke Extended(std::uint8_t scanCode) {
    return Keystroke{key::kExtended, scanCode};
}

// A key that types a character plain and shifted, maybe a control code with Ctrl, and maybe
// an Alt code (character 0).
struct CharacterRow {
    std::uint8_t scanCode;
    char plain;
    char shift;
    std::uint8_t ctrl;    // 0: none
    std::uint8_t altScan; // 0: none
};

constexpr CharacterRow kCharacterRows[] = {
    // the digit row: scan codes 2-13, Alt codes 120-131; Ctrl+2 is NUL, set below
    {2, '1', '!', 0, 120},
    {3, '2', '@', 0, 121},
    {4, '3', '#', 0, 122},
    {5, '4', '$', 0, 123},
    {6, '5', '%', 0, 124},
    {7, '6', '^', ascii::kRecordSeparator, 125},
    {8, '7', '&', 0, 126},
    {9, '8', '*', 0, 127},
    {10, '9', '(', 0, 128},
    {11, '0', ')', 0, 129},
    {12, '-', '_', ascii::kUnitSeparator, 130},
    {13, '=', '+', 0, 131},
    {scan::kLeftBracket, '[', '{', ascii::kEscape, 0},
    {scan::kRightBracket, ']', '}', ascii::kGroupSeparator, 0},
    {scan::kSemicolon, ';', ':', 0, 0},
    {scan::kApostrophe, '\'', '"', 0, 0},
    {scan::kGrave, '`', '~', 0, 0},
    {scan::kBackslash, '\\', '|', ascii::kFileSeparator, 0},
    {scan::kComma, ',', '<', 0, 0},
    {scan::kPeriod, '.', '>', 0, 0},
    {scan::kSlash, '/', '?', 0, 0},
    {scan::kKeypadStar, '*', '*', 0, 0},
    {scan::kKeypadMinus, '-', '-', 0, 0},
    {scan::kKeypadPlus, '+', '+', 0, 0},
};

// The cursor keys (the grey ones, and the keypad's without Num Lock): plain, Shift and Ctrl
// scan codes (0: none). None has an Alt keystroke.
struct CursorRow {
    std::uint8_t scanCode;
    std::uint8_t ctrlScan;
};

constexpr CursorRow kCursorRows[] = {
    {scan::kHome, scan::kCtrlHome},
    {scan::kUp, 0},
    {scan::kPageUp, scan::kCtrlPageUp},
    {scan::kLeft, scan::kCtrlLeft},
    {scan::kCentre, 0},
    {scan::kRight, scan::kCtrlRight},
    {scan::kEnd, scan::kCtrlEnd},
    {scan::kDown, 0},
    {scan::kPageDown, scan::kCtrlPageDown},
    {scan::kInsert, 0},
    {scan::kDelete, 0},
};

constexpr void AddCharacterRow(std::array<BiosKey, scan::kLast + 1>& keys,
                               const CharacterRow& row) {
    BiosKey& key = keys[row.scanCode];
    key.plain = Typed(static_cast<std::uint8_t>(row.plain), row.scanCode);
    key.shift = Typed(static_cast<std::uint8_t>(row.shift), row.scanCode);
    if (row.ctrl != 0) key.ctrl = Typed(row.ctrl, row.scanCode);
    if (row.altScan != 0) key.alt = Extended(row.altScan);
}

constexpr std::array<BiosKey, scan::kLast + 1> BuildBiosKeys() {
    std::array<BiosKey, scan::kLast + 1> keys{};
    const Keystroke escape = Typed(ascii::kEscape, scan::kEscape);
    keys[scan::kEscape] = {escape, escape, escape, {}};
    for (const CharacterRow& row : kCharacterRows) AddCharacterRow(keys, row);
    keys[scan::kTwo].ctrl = Extended(scan::kTwo); // NUL: character 0, like an extended key
    const Keystroke backspace = Typed(ascii::kBackspace, scan::kBackspace);
    keys[scan::kBackspace] = {backspace, backspace, Typed(ascii::kDelete, scan::kBackspace), {}};
    keys[scan::kTab] = {Typed(ascii::kTab, scan::kTab), Extended(scan::kTab), {}, {}};
    const Keystroke enter = Typed(ascii::kCarriageReturn, scan::kEnter);
    keys[scan::kEnter] = {enter, enter, Typed(ascii::kLineFeed, scan::kEnter), {}};
    const Keystroke space = Typed(ascii::kSpace, scan::kSpace);
    keys[scan::kSpace] = {space, space, space, space};
    for (std::uint8_t letter = 0; letter < 26; ++letter) {
        const std::uint8_t scanCode = scan::kLetters[letter];
        keys[scanCode] = {Typed(static_cast<std::uint8_t>('a' + letter), scanCode),
                          Typed(static_cast<std::uint8_t>('A' + letter), scanCode),
                          Typed(static_cast<std::uint8_t>(ascii::kCtrlA + letter), scanCode),
                          Extended(scanCode)};
    }
    for (std::uint8_t f = 0; f < 10; ++f) {
        keys[scan::kF1 + f] = {Extended(static_cast<std::uint8_t>(scan::kF1 + f)),
                               Extended(static_cast<std::uint8_t>(scan::kShiftF1 + f)),
                               Extended(static_cast<std::uint8_t>(scan::kCtrlF1 + f)),
                               Extended(static_cast<std::uint8_t>(scan::kAltF1 + f))};
    }
    keys[scan::kF11] = {Extended(scan::kF11), {}, {}, {}};
    keys[scan::kF12] = {Extended(scan::kF12), {}, {}, {}};
    for (const CursorRow& row : kCursorRows) {
        keys[row.scanCode] = {Extended(row.scanCode),
                              Extended(row.scanCode),
                              row.ctrlScan != 0 ? Extended(row.ctrlScan) : Keystroke{},
                              {}};
    }
    return keys;
}

} // namespace detail

// Indexed by scan code; keys the table does not hold give nothing.
inline constexpr std::array<BiosKey, scan::kLast + 1> kBiosKeys = detail::BuildBiosKeys();

constexpr bool IsLetterKey(const BiosKey& key) {
    return key.plain.character >= 'a' && key.plain.character <= 'z';
}

// The keystroke of a key (its scan code) with modifiers (mod:: bits), or none.
constexpr std::optional<Keystroke> BiosKeystroke(std::uint8_t scanCode, std::uint8_t modifiers) {
    if (scanCode >= kBiosKeys.size()) return std::nullopt;
    const BiosKey& key = kBiosKeys[scanCode];
    Keystroke stroke = key.plain;
    if ((modifiers & mod::kAlt) != 0) {
        stroke = key.alt;
    } else if ((modifiers & mod::kCtrl) != 0) {
        stroke = key.ctrl;
    } else {
        const bool shifted = (modifiers & mod::kShift) != 0;
        const bool capsLock = (modifiers & mod::kCapsLock) != 0 && IsLetterKey(key);
        if (shifted != capsLock) stroke = key.shift;
    }
    if (stroke == Keystroke{}) return std::nullopt;
    return stroke;
}

// The key and modifiers that type an ASCII byte: the first cell in scan code order, plain
// before Shift before Ctrl, that gives it. So 8 is Backspace rather than Ctrl+H, 13 Enter,
// 9 Tab, 10 Ctrl+Enter, 27 Escape, 127 Ctrl+Backspace; NUL is Ctrl+2.
struct TypedKey {
    std::uint8_t scanCode = 0; // 0: no key types the byte
    std::uint8_t modifiers = mod::kNone;
};

namespace detail {

constexpr void ClaimByte(std::array<TypedKey, 128>& typed, Keystroke stroke, std::uint8_t scanCode,
                         std::uint8_t modifiers) {
    if (stroke.character == key::kExtended || stroke.character >= typed.size()) return;
    TypedKey& entry = typed[stroke.character];
    if (entry.scanCode == 0) entry = TypedKey{scanCode, modifiers};
}

constexpr std::array<TypedKey, 128> BuildTypedKeys() {
    std::array<TypedKey, 128> typed{};
    for (std::uint8_t code = 1; code < kBiosKeys.size(); ++code) {
        const BiosKey& key = kBiosKeys[code];
        ClaimByte(typed, key.plain, code, mod::kNone);
        ClaimByte(typed, key.shift, code, mod::kShift);
        ClaimByte(typed, key.ctrl, code, mod::kCtrl);
    }
    typed[ascii::kNul] = TypedKey{scan::kTwo, mod::kCtrl};
    return typed;
}

} // namespace detail

inline constexpr std::array<TypedKey, 128> kTypedKeys = detail::BuildTypedKeys();

// The scan code of the key that types an ASCII byte (0 where none does).
constexpr std::uint8_t AsciiScanCode(std::uint8_t character) {
    return character < kTypedKeys.size() ? kTypedKeys[character].scanCode : 0;
}

} // namespace pc
