// terminal_still OUT.png [16|8]: the intro's still (start-up and 300 passes, stars seeded from
// 12:34:56.78, as the README's still) as a terminal of 16 colours, or of 8, shows it: the
// pixel terminal's view encodes the frame in that tier, libvterm reads the bytes as a
// 320x100 terminal, and each cell's two halves (tests/platform/pixel_terminal/pixel_halves.h)
// become two pixels of a 320x200 PNG in the VGA text colours, which the Linux console and
// most terminals' default palettes use for the 16 ANSI colours.
#include <fcntl.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/kit/still_png.h"
#include "platform/pixel_terminal/pixel_view.h"
#include "tests/platform/pixel_terminal/pixel_halves.h"
#include "tests/support/vterm_view.h"

namespace {

constexpr int kStillPasses = 300;
constexpr pc::DosTime kStillClock = {12, 34, 56, 78};

pc::Machine machine;

// The text palette as 6-bit DAC levels (0xAA is 42, 0x55 21, 0xFF 63) in entries 0-15.
std::array<std::uint8_t, pc::kPaletteEntries * 3> TextPaletteDac() {
    std::array<std::uint8_t, pc::kPaletteEntries * 3> dac{};
    for (std::size_t colour = 0; colour < pc::kTextPalette.size(); ++colour) {
        const pc::Rgb& rgb = pc::kTextPalette[colour];
        dac[colour * 3] = static_cast<std::uint8_t>(rgb.red >> 2);
        dac[colour * 3 + 1] = static_cast<std::uint8_t>(rgb.green >> 2);
        dac[colour * 3 + 2] = static_cast<std::uint8_t>(rgb.blue >> 2);
    }
    return dac;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view tierName = argc > 2 ? argv[2] : "16";
    if (argc < 2 || (tierName != "16" && tierName != "8")) {
        std::fprintf(stderr, "usage: terminal_still OUT.png [16|8]\n");
        return 2;
    }
    pc::HeadlessHost host(AT_FDCWD);
    host.SetClock(kStillClock);
    {
        pc::MachineBinding binding(machine, host);
        adintro::RunIntroPasses(kStillPasses);
    }
    auto view = std::make_unique<pc::PixelView>();
    auto out = std::make_unique<pc::PixelFrameBuffer>();
    view->tier = tierName == "8" ? pc::ColourTier::Ansi8 : pc::ColourTier::Ansi16;
    pc::ResizePixelView(*view, pc::kFullViewColumns, pc::kFullViewRows);
    pc::BuildPixelCells(*view, machine.vga);
    pc::EncodePixelCells(*view, *out);
    pc::test::VtermView screen(pc::kFullViewColumns, pc::kFullViewRows);
    screen.Feed(out->View());
    std::vector<std::uint8_t> pixels(pc::kGraphicsWidth * pc::kGraphicsHeight);
    for (int row = 0; row < pc::kFullViewRows; ++row) {
        for (int column = 0; column < pc::kFullViewColumns; ++column) {
            const pc::test::Halves halves = pc::test::ShownHalves(screen.Cell(column, row));
            const auto at = static_cast<std::size_t>(2 * row * pc::kGraphicsWidth + column);
            pixels[at] = static_cast<std::uint8_t>(halves.top < 0 ? 0 : halves.top);
            pixels[at + pc::kGraphicsWidth] =
                static_cast<std::uint8_t>(halves.bottom < 0 ? 0 : halves.bottom);
        }
    }
    const auto dac = TextPaletteDac();
    std::string error;
    if (!pc::WriteIndexedPng(argv[1], pc::kGraphicsWidth, pc::kGraphicsHeight, pixels, dac,
                             error)) {
        std::fprintf(stderr, "terminal_still: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
