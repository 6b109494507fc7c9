// The page's key table: DOM key positions to PC scan codes, and the keystrokes they give.
#include "web_keys.h"

#include <array>

#include "platform/kit/cp437.h"

namespace pc {

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstControlCode = 1; // Ctrl+A
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kLastAscii = 0x7E;

enum class KeyKind : std::uint8_t {
    Character,
    Letter,
    Escape,
    Enter,
    Backspace,
    Tab,
    Function,
    Cursor
};

struct DomCode {
    std::string_view code;
    std::uint8_t scanCode;
    KeyKind kind;
};

constexpr std::array<DomCode, 89> kDomCodes = {{
    {"Escape", 0x01, KeyKind::Escape},
    {"Digit1", 0x02, KeyKind::Character},
    {"Digit2", 0x03, KeyKind::Character},
    {"Digit3", 0x04, KeyKind::Character},
    {"Digit4", 0x05, KeyKind::Character},
    {"Digit5", 0x06, KeyKind::Character},
    {"Digit6", 0x07, KeyKind::Character},
    {"Digit7", 0x08, KeyKind::Character},
    {"Digit8", 0x09, KeyKind::Character},
    {"Digit9", 0x0A, KeyKind::Character},
    {"Digit0", 0x0B, KeyKind::Character},
    {"Minus", 0x0C, KeyKind::Character},
    {"Equal", 0x0D, KeyKind::Character},
    {"Backspace", 0x0E, KeyKind::Backspace},
    {"Tab", 0x0F, KeyKind::Tab},
    {"KeyQ", 0x10, KeyKind::Letter},
    {"KeyW", 0x11, KeyKind::Letter},
    {"KeyE", 0x12, KeyKind::Letter},
    {"KeyR", 0x13, KeyKind::Letter},
    {"KeyT", 0x14, KeyKind::Letter},
    {"KeyY", 0x15, KeyKind::Letter},
    {"KeyU", 0x16, KeyKind::Letter},
    {"KeyI", 0x17, KeyKind::Letter},
    {"KeyO", 0x18, KeyKind::Letter},
    {"KeyP", 0x19, KeyKind::Letter},
    {"BracketLeft", 0x1A, KeyKind::Character},
    {"BracketRight", 0x1B, KeyKind::Character},
    {"Enter", 0x1C, KeyKind::Enter},
    {"NumpadEnter", 0x1C, KeyKind::Enter},
    {"KeyA", 0x1E, KeyKind::Letter},
    {"KeyS", 0x1F, KeyKind::Letter},
    {"KeyD", 0x20, KeyKind::Letter},
    {"KeyF", 0x21, KeyKind::Letter},
    {"KeyG", 0x22, KeyKind::Letter},
    {"KeyH", 0x23, KeyKind::Letter},
    {"KeyJ", 0x24, KeyKind::Letter},
    {"KeyK", 0x25, KeyKind::Letter},
    {"KeyL", 0x26, KeyKind::Letter},
    {"Semicolon", 0x27, KeyKind::Character},
    {"Quote", 0x28, KeyKind::Character},
    {"Backquote", 0x29, KeyKind::Character},
    {"Backslash", 0x2B, KeyKind::Character},
    {"KeyZ", 0x2C, KeyKind::Letter},
    {"KeyX", 0x2D, KeyKind::Letter},
    {"KeyC", 0x2E, KeyKind::Letter},
    {"KeyV", 0x2F, KeyKind::Letter},
    {"KeyB", 0x30, KeyKind::Letter},
    {"KeyN", 0x31, KeyKind::Letter},
    {"KeyM", 0x32, KeyKind::Letter},
    {"Comma", 0x33, KeyKind::Character},
    {"Period", 0x34, KeyKind::Character},
    {"Slash", 0x35, KeyKind::Character},
    {"NumpadMultiply", 0x37, KeyKind::Character},
    {"Space", 0x39, KeyKind::Character},
    {"F1", 0x3B, KeyKind::Function},
    {"F2", 0x3C, KeyKind::Function},
    {"F3", 0x3D, KeyKind::Function},
    {"F4", 0x3E, KeyKind::Function},
    {"F5", 0x3F, KeyKind::Function},
    {"F6", 0x40, KeyKind::Function},
    {"F7", 0x41, KeyKind::Function},
    {"F8", 0x42, KeyKind::Function},
    {"F9", 0x43, KeyKind::Function},
    {"F10", 0x44, KeyKind::Function},
    {"Numpad7", 0x47, KeyKind::Cursor},
    {"Home", 0x47, KeyKind::Cursor},
    {"Numpad8", 0x48, KeyKind::Cursor},
    {"ArrowUp", 0x48, KeyKind::Cursor},
    {"Numpad9", 0x49, KeyKind::Cursor},
    {"PageUp", 0x49, KeyKind::Cursor},
    {"NumpadSubtract", 0x4A, KeyKind::Character},
    {"Numpad4", 0x4B, KeyKind::Cursor},
    {"ArrowLeft", 0x4B, KeyKind::Cursor},
    {"Numpad5", 0x4C, KeyKind::Cursor},
    {"Numpad6", 0x4D, KeyKind::Cursor},
    {"ArrowRight", 0x4D, KeyKind::Cursor},
    {"NumpadAdd", 0x4E, KeyKind::Character},
    {"Numpad1", 0x4F, KeyKind::Cursor},
    {"End", 0x4F, KeyKind::Cursor},
    {"Numpad2", 0x50, KeyKind::Cursor},
    {"ArrowDown", 0x50, KeyKind::Cursor},
    {"Numpad3", 0x51, KeyKind::Cursor},
    {"PageDown", 0x51, KeyKind::Cursor},
    {"Numpad0", 0x52, KeyKind::Cursor},
    {"Insert", 0x52, KeyKind::Cursor},
    {"NumpadDecimal", 0x53, KeyKind::Cursor},
    {"Delete", 0x53, KeyKind::Cursor},
    {"NumpadDivide", 0x35, KeyKind::Character},
    {"F12", 0x86, KeyKind::Function},
}};

const DomCode* FindCode(std::string_view code) {
    for (const DomCode& entry : kDomCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

PageKey Press(std::uint8_t character, std::uint8_t scanCode, unsigned modifiers) {
    const bool shortcut = (modifiers & (dom::kCtrl | dom::kMeta)) != 0;
    return PageKey{PageKeyAction::Keystroke, Keystroke{character, scanCode}, !shortcut};
}

// CP437 of a typed character, or -1.
int TypedByte(char32_t character) {
    if (character >= kFirstPrintable && character <= kLastAscii) return static_cast<int>(character);
    return UnicodeToCp437(character);
}

PageKey MapPosition(const DomCode& entry, unsigned modifiers) {
    const bool shift = (modifiers & dom::kShift) != 0;
    const bool control = (modifiers & dom::kCtrl) != 0;
    const bool alt = (modifiers & dom::kAlt) != 0;
    switch (entry.kind) {
    case KeyKind::Escape:
        return alt ? PageKey{} : Press(kEscape, entry.scanCode, modifiers);
    case KeyKind::Enter:
        if (alt) return PageKey{PageKeyAction::ToggleFullScreen, {}, true};
        return Press(kCarriageReturn, entry.scanCode, modifiers);
    case KeyKind::Backspace:
        return alt ? PageKey{} : Press(kBackspace, entry.scanCode, modifiers);
    case KeyKind::Tab:
        if (alt || control) return PageKey{};
        return Press(shift ? 0 : kTab, entry.scanCode, modifiers);
    case KeyKind::Function:
    case KeyKind::Cursor:
        return Press(0, entry.scanCode, modifiers);
    case KeyKind::Letter:
        if (alt) return Press(0, entry.scanCode, modifiers);
        if (control) {
            const std::uint8_t letter = static_cast<std::uint8_t>(entry.code.back() - 'A');
            return Press(static_cast<std::uint8_t>(kFirstControlCode + letter), entry.scanCode,
                         modifiers);
        }
        return PageKey{};
    case KeyKind::Character:
        return PageKey{};
    }
    return PageKey{};
}

} // namespace

PageKey MapDomKey(const DomKey& key) {
    const DomCode* entry = FindCode(key.code);
    const bool altGraph = (key.modifiers & dom::kAltGraph) != 0;
    const bool chord = !altGraph && (key.modifiers & (dom::kCtrl | dom::kAlt | dom::kMeta)) != 0;
    if (key.character != 0 && !chord) {
        const int byte = TypedByte(key.character);
        if (byte < 0) return PageKey{};
        return Press(static_cast<std::uint8_t>(byte), entry != nullptr ? entry->scanCode : 0,
                     key.modifiers & ~(dom::kCtrl | dom::kAlt));
    }
    if (entry == nullptr) return PageKey{};
    return MapPosition(*entry, key.modifiers);
}

} // namespace pc
