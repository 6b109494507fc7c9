// SDL's keys as key positions: SDL's scancodes are the USB HID usages that KeyPosition
// numbers, so a scancode is its position as it stands; only the modifier bits are SDL's own.
#include "window_keys.h"

namespace pc {

namespace {

static_assert(SDL_SCANCODE_A == static_cast<int>(KeyPosition::A));
static_assert(SDL_SCANCODE_1 == static_cast<int>(KeyPosition::Digit1));
static_assert(SDL_SCANCODE_RETURN == static_cast<int>(KeyPosition::Enter));
static_assert(SDL_SCANCODE_F1 == static_cast<int>(KeyPosition::F1));
static_assert(SDL_SCANCODE_PAUSE == static_cast<int>(KeyPosition::Pause));
static_assert(SDL_SCANCODE_UP == static_cast<int>(KeyPosition::ArrowUp));
static_assert(SDL_SCANCODE_KP_DIVIDE == static_cast<int>(KeyPosition::NumpadDivide));
static_assert(SDL_SCANCODE_KP_7 == static_cast<int>(KeyPosition::Numpad7));
static_assert(SDL_SCANCODE_KP_PERIOD == static_cast<int>(KeyPosition::NumpadDecimal));

std::uint8_t PositionModifiers(std::uint16_t modifiers) {
    std::uint8_t bits = mod::kNone;
    if ((modifiers & KMOD_SHIFT) != 0) bits |= mod::kShift;
    if ((modifiers & KMOD_CTRL) != 0) bits |= mod::kCtrl;
    if ((modifiers & KMOD_ALT) != 0) bits |= mod::kAlt;
    if ((modifiers & KMOD_CAPS) != 0) bits |= mod::kCapsLock;
    if ((modifiers & KMOD_NUM) != 0) bits |= kNumLockOn;
    return bits;
}

} // namespace

WindowKey MapWindowKey(SDL_Scancode scancode, std::uint16_t modifiers) {
    return MapKeyPosition(static_cast<KeyPosition>(scancode), PositionModifiers(modifiers));
}

WindowKey MapWindowKey(const SDL_Keysym& keysym) {
    const bool typesText = keysym.sym >= 0x80 && (keysym.sym & SDLK_SCANCODE_MASK) == 0;
    if (typesText && (keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0) return WindowKey{};
    return MapWindowKey(keysym.scancode, keysym.mod);
}

bool TakeAltCodeDigit(AltCodeEntry& entry, const SDL_Keysym& keysym) {
    return TakeAltCodeDigit(entry, static_cast<KeyPosition>(keysym.scancode),
                            PositionModifiers(keysym.mod));
}

std::optional<Keystroke> AltCodeOnRelease(AltCodeEntry& entry, const SDL_Keysym& keysym) {
    const bool alt = keysym.scancode == SDL_SCANCODE_LALT || keysym.scancode == SDL_SCANCODE_RALT;
    if (!alt || (keysym.mod & KMOD_ALT) != 0) return std::nullopt;
    return FinishAltCode(entry);
}

} // namespace pc
