// The position table: per key position the PC key (its scan code) it stands for.
#include "key_positions.h"

#include <optional>

namespace pc {

namespace {

// Turns a key position and the held modifiers into what the host should do with the key press.
// MapKeyPosition settles the host's own keys and Pause first, then finds a scan code from the
// ordered ranges or the two tables, and lets BiosKeystroke decide whether that key and those
// modifiers give a keystroke. PositionScanCode searches the same ranges and tables without
// modifiers. The tables are constant and no call leaves state behind, so calls may come in any
// order.
struct PositionRow {
    KeyPosition position;
    std::uint8_t scanCode;
};

// Letters, the digit row and F1-F10 are in keyboard order in both numberings; these are the
// other keys.
constexpr PositionRow kPositions[] = {
    {KeyPosition::Escape, scan::kEscape},
    {KeyPosition::Minus, scan::kMinus},
    {KeyPosition::Equal, scan::kEquals},
    {KeyPosition::Backspace, scan::kBackspace},
    {KeyPosition::Tab, scan::kTab},
    {KeyPosition::BracketLeft, scan::kLeftBracket},
    {KeyPosition::BracketRight, scan::kRightBracket},
    {KeyPosition::Enter, scan::kEnter},
    {KeyPosition::NumpadEnter, scan::kEnter},
    {KeyPosition::Semicolon, scan::kSemicolon},
    {KeyPosition::Quote, scan::kApostrophe},
    {KeyPosition::Backquote, scan::kGrave},
    {KeyPosition::Backslash, scan::kBackslash},
    {KeyPosition::Comma, scan::kComma},
    {KeyPosition::Period, scan::kPeriod},
    {KeyPosition::Slash, scan::kSlash},
    {KeyPosition::Space, scan::kSpace},
    {KeyPosition::F12, scan::kF12},
    {KeyPosition::Home, scan::kHome},
    {KeyPosition::ArrowUp, scan::kUp},
    {KeyPosition::PageUp, scan::kPageUp},
    {KeyPosition::ArrowLeft, scan::kLeft},
    {KeyPosition::ArrowRight, scan::kRight},
    {KeyPosition::End, scan::kEnd},
    {KeyPosition::ArrowDown, scan::kDown},
    {KeyPosition::PageDown, scan::kPageDown},
    {KeyPosition::Insert, scan::kInsert},
    {KeyPosition::Delete, scan::kDelete},
    {KeyPosition::NumpadMultiply, scan::kKeypadStar},
    {KeyPosition::NumpadSubtract, scan::kKeypadMinus},
    {KeyPosition::NumpadAdd, scan::kKeypadPlus},
};

// Keypad digit keys: the cursor key each doubles and the digit it types.
struct KeypadRow {
    KeyPosition position;
    std::uint8_t scanCode;
    char digit;
};

// Kept apart from kPositions because these rows need the Num Lock bit and can answer without the
// BIOS table.
constexpr KeypadRow kKeypadDigits[] = {
    {KeyPosition::Numpad7, scan::kHome, '7'},         {KeyPosition::Numpad8, scan::kUp, '8'},
    {KeyPosition::Numpad9, scan::kPageUp, '9'},       {KeyPosition::Numpad4, scan::kLeft, '4'},
    {KeyPosition::Numpad5, scan::kCentre, '5'},       {KeyPosition::Numpad6, scan::kRight, '6'},
    {KeyPosition::Numpad1, scan::kEnd, '1'},          {KeyPosition::Numpad2, scan::kDown, '2'},
    {KeyPosition::Numpad3, scan::kPageDown, '3'},     {KeyPosition::Numpad0, scan::kInsert, '0'},
    {KeyPosition::NumpadDecimal, scan::kDelete, '.'},
};

// The keypad's "/" shares the scan code of "/" but types "/" with Shift too.
constexpr Keystroke kKeypadSlash{'/', scan::kSlash};

constexpr int Usage(KeyPosition position) {
    return static_cast<int>(position);
}

HostKey Press(Keystroke keystroke) {
    return HostKey{KeyAction::Keystroke, keystroke};
}

// An empty lookup becomes a default HostKey, whose action is None, so the host pushes nothing
// instead of a zero keystroke.
HostKey FromBios(std::uint8_t scanCode, std::uint8_t modifiers) {
    const std::optional<Keystroke> keystroke = BiosKeystroke(scanCode, modifiers);
    return keystroke ? Press(*keystroke) : HostKey{};
}

// Alt with a keypad digit enters a character code (AltCodeEntry, for a host that sees Alt's
// release); a press that reaches this gives nothing, like the cursor keys with Alt.
HostKey MapKeypadDigit(const KeypadRow& row, std::uint8_t modifiers) {
    const bool plain = (modifiers & (mod::kCtrl | mod::kAlt)) == 0;
    const bool shift = (modifiers & mod::kShift) != 0;
    const bool numLock = (modifiers & kNumLockOn) != 0;
    // Num Lock and Shift cancel each other. Numpad7 with Num Lock alone, or Shift alone, gives '7'
    // with the scan code of Home; with both or neither it goes on as the cursor key.
    if (plain && numLock != shift)
        return Press(Keystroke{static_cast<std::uint8_t>(row.digit), row.scanCode});
    // Shift has done its work in the test above, so it is cleared: Ctrl+Shift+Numpad7 is looked up
    // as Ctrl+Home.
    return FromBios(row.scanCode, static_cast<std::uint8_t>(modifiers & ~mod::kShift));
}

// Handles the runs that need no table row; nullopt sends the caller on to the tables. Positions
// between the named ends count too, though the enum has no names for them.
std::optional<std::uint8_t> OrderedKey(KeyPosition position) {
    const int usage = Usage(position);
    if (usage >= Usage(KeyPosition::A) && usage <= Usage(KeyPosition::Z))
        return scan::kLetters[static_cast<std::size_t>(usage - Usage(KeyPosition::A))];
    // Digit0 follows the 9 in both numberings, so position 39 gives kOne + 9.
    if (usage >= Usage(KeyPosition::Digit1) && usage <= Usage(KeyPosition::Digit0))
        return static_cast<std::uint8_t>(scan::kOne + (usage - Usage(KeyPosition::Digit1)));
    // The run stops at F10: F12 has its own row in kPositions, and F11 is handled by name.
    if (usage >= Usage(KeyPosition::F1) && usage <= Usage(KeyPosition::F10))
        return static_cast<std::uint8_t>(scan::kF1 + (usage - Usage(KeyPosition::F1)));
    return std::nullopt;
}

} // namespace

HostKey MapKeyPosition(KeyPosition position, std::uint8_t modifiers) {
    // The Num Lock bit is this module's own addition to the mod:: bits, so it is removed before
    // the BIOS lookups below.
    const std::uint8_t pcModifiers = modifiers & static_cast<std::uint8_t>(~kNumLockOn);
    const bool alt = (pcModifiers & mod::kAlt) != 0;
    const bool enter = position == KeyPosition::Enter || position == KeyPosition::NumpadEnter;
    // Must come before the table search, where both Enter positions have rows and would be looked
    // up as ordinary keys.
    if (position == KeyPosition::F11 || (alt && enter))
        return HostKey{KeyAction::ToggleFullScreen, {}};
    if (position == KeyPosition::Pause) {
        // The action here is Keystroke with an all-zero value, which the host does push, unlike
        // the None returned for Pause without Ctrl.
        if ((pcModifiers & mod::kCtrl) != 0) return Press(Keystroke{}); // Ctrl-Break
        return HostKey{};
    }
    if (const std::optional<std::uint8_t> key = OrderedKey(position))
        return FromBios(*key, pcModifiers);
    for (const PositionRow& row : kPositions)
        if (row.position == position) return FromBios(row.scanCode, pcModifiers);
    // Passes the unstripped modifiers, since MapKeypadDigit has to see Num Lock.
    for (const KeypadRow& row : kKeypadDigits)
        if (row.position == position) return MapKeypadDigit(row, modifiers);
    if (position == KeyPosition::NumpadDivide && (pcModifiers & (mod::kCtrl | mod::kAlt)) == 0)
        return Press(kKeypadSlash);
    return HostKey{};
}

bool TakeAltCodeDigit(AltCodeEntry& entry, KeyPosition position, std::uint8_t modifiers) {
    if ((modifiers & (mod::kAlt | mod::kCtrl)) != mod::kAlt) return false;
    for (const KeypadRow& row : kKeypadDigits) {
        if (row.position != position || row.digit == '.') continue;
        const int digit = row.digit - '0';
        entry.code = static_cast<std::uint8_t>((entry.code * 10 + digit) % 256);
        return true;
    }
    return false;
}

std::optional<Keystroke> FinishAltCode(AltCodeEntry& entry) {
    const std::uint8_t code = entry.code;
    entry = AltCodeEntry{};
    if (code == 0) return std::nullopt;
    return Keystroke{code, 0};
}

// Several positions can share one code, such as Enter and NumpadEnter, so the result cannot be
// turned back into a position. Pause gives 0 although MapKeyPosition handles it.
std::uint8_t PositionScanCode(KeyPosition position) {
    if (const std::optional<std::uint8_t> key = OrderedKey(position)) return *key;
    for (const PositionRow& row : kPositions)
        if (row.position == position) return row.scanCode;
    for (const KeypadRow& row : kKeypadDigits)
        if (row.position == position) return row.scanCode;
    if (position == KeyPosition::NumpadDivide) return kKeypadSlash.scanCode;
    if (position == KeyPosition::F11) return scan::kF11;
    return 0;
}

} // namespace pc
