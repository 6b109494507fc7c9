// A headless PC for the intro's tests: a fresh machine and host bound for each test, plus
// small helpers to look at the frame buffer.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/pc.h"
#include "platform/vga_bios.h"

namespace adintro_test {

inline constexpr std::uint8_t kEscape = 27;

class IntroTest : public ::testing::Test {
  protected:
    void SetUp() override {
        binding.reset(); // a test may set up again: the old binding ends first
        machine = std::make_unique<pc::Machine>();
        host = std::make_unique<pc::HeadlessHost>(AT_FDCWD);
        binding = std::make_unique<pc::MachineBinding>(*machine, *host);
        adintro::ResetIntroState();
        adintro::UseBuiltInAssets(); // a test of a board's own assets leaves them behind
    }
    void TearDown() override { binding.reset(); }

    std::uint8_t& Pixel(int x, int y) {
        return machine->vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)];
    }

    void Push(std::uint8_t character, std::uint8_t scanCode) {
        ASSERT_TRUE(pc::PushKeystroke(*machine, {character, scanCode}));
    }

    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<pc::HeadlessHost> host;
    std::unique_ptr<pc::MachineBinding> binding;
};

// FNV-1a over the frame buffer and the DAC.
inline std::uint64_t FrameHash(const pc::Machine& machine) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const std::uint8_t byte : machine.vga.frameBuffer) mix(byte);
    for (const std::uint8_t byte : machine.vga.dac) mix(byte);
    return hash;
}

} // namespace adintro_test
