// VGA and BIOS services on the bound machine. Memory and registers are the fields of
// pc::Machine; the host is told about mode changes and does the retrace wait.
#include "vga_bios.h"

#include <functional>

#include "text_console.h"

namespace pc {

namespace {
inline constexpr std::uint8_t kDacLevelMask = 0x3F;
inline constexpr std::uint32_t kRandomMultiplier = 134775813u;
inline constexpr std::uint32_t kRandomIncrement = 1u;
} // namespace

void SetVideoMode(std::uint8_t mode) {
    Machine& machine = CurrentMachine();
    machine.vga.mode = mode;
    // Any other mode number takes the text branch, not just mode 3.
    if (mode == kModeGraphics) {
        machine.vga.frameBuffer.fill(0);
        machine.text.cursorShape = CursorShape::Hidden;
    } else {
        // Comes before the clear, which fills the screen with the current attribute.
        SetTextMode();
        ClearTextScreen();
    }
    // Last, because a host may present the screen within this call, as WebHost does, and must find
    // the new mode's content ready.
    CurrentHost().VideoModeChanged(machine);
}

std::span<std::uint8_t, kFrameBufferBytes> FrameBuffer() {
    return std::span<std::uint8_t, kFrameBufferBytes>(CurrentMachine().vga.frameBuffer);
}

void SetPaletteEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The DAC write index is 8 bits wide; three data writes follow, red first.
    auto& dac = CurrentMachine().vga.dac;
    // The index wraps as in an 8-bit register: 256 writes entry 0 and -1 writes entry 255.
    const auto entry = static_cast<std::size_t>(index & 0xFF) * 3;
    dac[entry] = static_cast<std::uint8_t>(red & kDacLevelMask);
    dac[entry + 1] = static_cast<std::uint8_t>(green & kDacLevelMask);
    dac[entry + 2] = static_cast<std::uint8_t>(blue & kDacLevelMask);
}

void WaitForRetrace() {
    CurrentHost().WaitForRetrace(CurrentMachine());
}

void SeedFromClock() {
    const DosTime time = CurrentHost().ReadClock();
    // Each part lands in its own byte: 10:30:15.20 gives 15, 20, 10, 30, or 0x0F140A1E.
    const std::uint32_t high = static_cast<std::uint32_t>(time.seconds) * 256u + time.hundredths;
    const std::uint32_t low = static_cast<std::uint32_t>(time.hours) * 256u + time.minutes;
    CurrentMachine().randomSeed = high * 65536u + low;
}

std::uint16_t RandomBelow(std::uint16_t n) {
    std::uint32_t& seed = CurrentMachine().randomSeed;
    seed = seed * kRandomMultiplier + kRandomIncrement;
    // The product needs 64 bits because the result is its upper half. From seed 0 with n = 100,
    // the first call makes the seed 1 and returns 0; the second makes it 134775814 and returns 3.
    const std::uint64_t product = static_cast<std::uint64_t>(seed) * n;
    return static_cast<std::uint16_t>(product >> 32);
}

void SetBreakCheck(bool on) {
    CurrentMachine().breakCheck = on;
}

void MoveBytes(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
    // std::greater orders pointers into unrelated arrays too, where a plain > has no specified
    // result. Moving bytes up by one must start at the end, or the first byte would be copied over
    // all the others.
    if (std::greater<const std::uint8_t*>()(target, source)) {
        for (std::size_t i = count; i > 0; --i) target[i - 1] = source[i - 1];
    } else {
        for (std::size_t i = 0; i < count; ++i) target[i] = source[i];
    }
}

} // namespace pc
