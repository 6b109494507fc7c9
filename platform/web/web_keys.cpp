// DOM key codes as key positions, and the layout's characters before the position table.
#include "web_keys.h"

#include <charconv>

#include "platform/kit/key_decoder.h"

namespace pc {

namespace {

// Turns one page key event into a PageKey, keeping nothing between calls. MapDomKey drives it:
// DomCodePosition first resolves the code string to a KeyPosition, then the modifiers decide
// whether the typed character or the position table supplies the keystroke. The position matters
// on both paths, since typed ASCII takes its scan code from it when there is one. Letters, digits,
// keypad digits and function keys are computed as offsets, so those KeyPosition runs must stay
// unbroken and in order.
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kLastAscii = 0x7E;

struct DomCode {
    std::string_view code;
    KeyPosition position;
};

// KeyA..KeyZ, Digit0..Digit9, F1..F12 and Numpad0..Numpad9 are read by their number; these
// are the other codes.
constexpr DomCode kDomCodes[] = {
    {"Enter", KeyPosition::Enter},
    {"Escape", KeyPosition::Escape},
    {"Backspace", KeyPosition::Backspace},
    {"Tab", KeyPosition::Tab},
    {"Space", KeyPosition::Space},
    {"Minus", KeyPosition::Minus},
    {"Equal", KeyPosition::Equal},
    {"BracketLeft", KeyPosition::BracketLeft},
    {"BracketRight", KeyPosition::BracketRight},
    {"Backslash", KeyPosition::Backslash},
    {"Semicolon", KeyPosition::Semicolon},
    {"Quote", KeyPosition::Quote},
    {"Backquote", KeyPosition::Backquote},
    {"Comma", KeyPosition::Comma},
    {"Period", KeyPosition::Period},
    {"Slash", KeyPosition::Slash},
    {"CapsLock", KeyPosition::CapsLock},
    {"PrintScreen", KeyPosition::PrintScreen},
    {"ScrollLock", KeyPosition::ScrollLock},
    {"Pause", KeyPosition::Pause},
    {"Insert", KeyPosition::Insert},
    {"Home", KeyPosition::Home},
    {"PageUp", KeyPosition::PageUp},
    {"Delete", KeyPosition::Delete},
    {"End", KeyPosition::End},
    {"PageDown", KeyPosition::PageDown},
    {"ArrowRight", KeyPosition::ArrowRight},
    {"ArrowLeft", KeyPosition::ArrowLeft},
    {"ArrowDown", KeyPosition::ArrowDown},
    {"ArrowUp", KeyPosition::ArrowUp},
    {"NumLock", KeyPosition::NumLock},
    {"NumpadDivide", KeyPosition::NumpadDivide},
    {"NumpadMultiply", KeyPosition::NumpadMultiply},
    {"NumpadSubtract", KeyPosition::NumpadSubtract},
    {"NumpadAdd", KeyPosition::NumpadAdd},
    {"NumpadEnter", KeyPosition::NumpadEnter},
    {"NumpadDecimal", KeyPosition::NumpadDecimal},
};

// Does no range check: callers keep steps inside one run of the enum.
KeyPosition Offset(KeyPosition first, int steps) {
    return static_cast<KeyPosition>(static_cast<int>(first) + steps);
}

// The number after prefix, when code is prefix and one or two digits from low to high.
bool NumberedCode(std::string_view code, std::string_view prefix, int low, int high, int& number) {
    // The length test comes first, so "F" alone, "F123" and "NumpadAdd" fail before any parsing.
    if (code.size() <= prefix.size() || code.size() > prefix.size() + 2) return false;
    if (code.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = code.substr(prefix.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at a non-digit without an error, so "F1x" parses as 1 and only the end test
    // rejects it. "F99" fails on range, with number already set to 99.
    return error == std::errc() && end == digits.data() + digits.size() && number >= low &&
           number <= high;
}

// Digit1..Digit9 then Digit0, and the keypad's the same way: the 0 key comes last.
KeyPosition DigitPosition(KeyPosition one, int digit) {
    // Digit 1 gives step 0, 9 gives step 8 and 0 gives step 9.
    return Offset(one, digit == 0 ? 9 : digit - 1);
}

// Meta and AltGraph have no bit here: MapDomKey has already returned on Meta, and AltGraph is
// dropped while any Ctrl or Alt bit beside it still passes.
std::uint8_t PositionModifiers(unsigned modifiers) {
    std::uint8_t bits = mod::kNone;
    if ((modifiers & dom::kShift) != 0) bits |= mod::kShift;
    if ((modifiers & dom::kCtrl) != 0) bits |= mod::kCtrl;
    if ((modifiers & dom::kAlt) != 0) bits |= mod::kAlt;
    if ((modifiers & dom::kCapsLock) != 0) bits |= mod::kCapsLock;
    if ((modifiers & dom::kNumLock) != 0) bits |= kNumLockOn;
    return bits;
}

// What the layout types: ASCII with the scan code of its position (of the US key that types
// it when the event names no position, as a touch keyboard's does), other characters by the
// typed-character rule.
bool TypedKeystroke(char32_t character, bool positioned, KeyPosition position,
                    Keystroke& keystroke) {
    if (character < kFirstPrintable) return false;
    if (character > kLastAscii) return TypedCharacterKeystroke(character, keystroke);
    const auto byte = static_cast<std::uint8_t>(character);
    // position holds a real key only when positioned is true, so it must not be read otherwise.
    keystroke = Keystroke{byte, positioned ? PositionScanCode(position) : AsciiScanCode(byte)};
    return true;
}

// Tab and Shift+Tab are the page's: they move the focus on from the screen, as from any other
// control (neither program takes Tab as more than an ignored key).
bool LeavesTheScreen(KeyPosition position, unsigned modifiers) {
    return position == KeyPosition::Tab && (modifiers & (dom::kCtrl | dom::kAlt)) == 0;
}

} // namespace

bool DomCodePosition(std::string_view code, KeyPosition& position) {
    int number = 0;
    // The size test must stay first, as it makes code[3] valid; "KeyQ" then gives step 16 from A.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        position = Offset(KeyPosition::A, code[3] - 'A');
        return true;
    }
    if (NumberedCode(code, "Digit", 0, 9, number)) {
        position = DigitPosition(KeyPosition::Digit1, number);
        return true;
    }
    if (NumberedCode(code, "Numpad", 0, 9, number)) {
        position = DigitPosition(KeyPosition::Numpad1, number);
        return true;
    }
    if (NumberedCode(code, "F", 1, 12, number)) {
        position = Offset(KeyPosition::F1, number - 1);
        return true;
    }
    for (const DomCode& entry : kDomCodes) {
        if (entry.code != code) continue;
        position = entry.position;
        return true;
    }
    // position is left as the caller had it.
    return false;
}

PageKey MapDomKey(const DomKey& key) {
    if ((key.modifiers & dom::kMeta) != 0) return PageKey{};
    KeyPosition position{};
    const bool positioned = DomCodePosition(key.code, position);
    const bool altGraph = (key.modifiers & dom::kAltGraph) != 0;
    const bool chord = !altGraph && (key.modifiers & (dom::kCtrl | dom::kAlt)) != 0;
    const bool shortcut = !altGraph && (key.modifiers & dom::kCtrl) != 0;
    if (key.character != 0 && !chord) {
        Keystroke keystroke{};
        if (!TypedKeystroke(key.character, positioned, position, keystroke)) return PageKey{};
        return PageKey{KeyAction::Keystroke, keystroke, true};
    }
    if (!positioned || LeavesTheScreen(position, key.modifiers)) return PageKey{};
    const HostKey hostKey = MapKeyPosition(position, PositionModifiers(key.modifiers));
    return PageKey{hostKey.action, hostKey.keystroke,
                   hostKey.action != KeyAction::None && !shortcut};
}

} // namespace pc
