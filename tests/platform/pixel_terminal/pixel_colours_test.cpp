// The pixel terminal in 16 and 8 colours: the intro's 256 DAC entries against a nearest-colour
// search written here, and the real programs on a pseudo-terminal (TERM=xterm and the
// --color=16 option for 16 colours, TERM=linux for 8) read back by libvterm: the logo's halves
// as the view has them, and nothing in the output but that tier's SGR codes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pixel_terminal/pixel_view.h"
#include "tests/platform/colour_tiers.h"
#include "tests/platform/pixel_terminal/pixel_halves.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_programs.h"

namespace {

using pc::test::PtySession;

constexpr int kTimeout = 10'000;

// Each of the intro's 256 entries in the nearest of the 16, and a few known ones by hand: the
// first 16 are the text colours themselves, the far stars' shade (nearest black) dark grey,
// the near ones' light grey, the logo's darkest blue black.
TEST(PixelColours, IntroPaletteInTheNearestOfTheSixteen) {
    const screen_programs::Program intro = screen_programs::Intro();
    auto view = std::make_unique<pc::PixelView>();
    view->tier = pc::ColourTier::Ansi16;
    pc::ResizePixelView(*view, pc::kFullViewColumns, pc::kFullViewRows);
    pc::BuildPixelCells(*view, intro.frame);
    for (int entry = 0; entry < pc::kPaletteEntries; ++entry) {
        ASSERT_EQ(view->colours[static_cast<std::size_t>(entry)],
                  static_cast<std::uint32_t>(
                      pc::test::NearestBySearch(pc::DacColour(intro.frame, entry))))
            << "entry " << entry;
    }
    const struct {
        int entry;
        std::uint32_t dac;
        std::uint32_t nearest;
    } known[] = {
        {0, 0x000000, 0},   {1, 0x0000AA, 1},  {6, 0xAA5500, 6},  {15, 0xFFFFFF, 15},
        {16, 0x24201C, 8},  {24, 0x71716D, 8}, {31, 0xB6B6B6, 7}, {32, 0x2030A2, 1},
        {40, 0xBEDFFF, 15}, {64, 0x0C0C28, 0},
    };
    for (const auto& k : known) {
        ASSERT_EQ(pc::DacColour(intro.frame, k.entry), k.dac) << "the intro's palette changed";
        EXPECT_EQ(view->colours[static_cast<std::size_t>(k.entry)], k.nearest) << k.entry;
    }
}

// Cells of the full-size view whose two pixels are both static logo pixels that the terminal
// shows other than the view built from the headless frame has them.
int LogoMismatches(const pc::test::VtermView& screen, const pc::PixelView& view,
                   const pc::Vga& frame, int& compared) {
    int mismatches = 0;
    compared = 0;
    for (int row = demo::kLogoTop / 2; row <= demo::kLogoBottom / 2; ++row) {
        for (int column = 0; column < pc::kGraphicsWidth; ++column) {
            if (!screen_programs::StaticPixel(frame, column, 2 * row) ||
                !screen_programs::StaticPixel(frame, column, 2 * row + 1))
                continue;
            ++compared;
            const pc::HalfBlockCell& cell =
                view.cells[static_cast<std::size_t>(row * pc::kGraphicsWidth + column)];
            const pc::test::Halves want{static_cast<int>(cell.top), static_cast<int>(cell.bottom)};
            mismatches += pc::test::ShownHalves(screen.Cell(column, row)) == want ? 0 : 1;
        }
    }
    return mismatches;
}

class PixelColoursOnATerminal : public ::testing::TestWithParam<screen_programs::Program> {};

TEST_P(PixelColoursOnATerminal, SixteenAndEightColoursReachTheScreen) {
    const screen_programs::Program& program = GetParam();
    const struct {
        const char* term;
        bool colourOption; // --color=16, which only the intro takes
        pc::ColourTier tier;
        bool (*allowed)(int);
        bool altScreen; // the entry has smcup and rmcup (the linux console's has not)
    } cases[] = {
        {"xterm", false, pc::ColourTier::Ansi16, pc::test::SixteenColourParameter, true},
        {"xterm-256color", true, pc::ColourTier::Ansi16, pc::test::SixteenColourParameter, true},
        {"linux", false, pc::ColourTier::Ansi8, pc::test::EightColourParameter, false},
        {"linux", true, pc::ColourTier::Ansi8, pc::test::EightColourParameter, false},
    };
    for (const auto& c : cases) {
        if (c.colourOption && program.name != "adintro") continue;
        SCOPED_TRACE(std::string("TERM=") + c.term + (c.colourOption ? " --color=16" : ""));
        auto view = std::make_unique<pc::PixelView>();
        view->tier = c.tier;
        pc::ResizePixelView(*view, pc::kFullViewColumns, pc::kFullViewRows);
        pc::BuildPixelCells(*view, program.frame);
        PtySession session(pc::kFullViewColumns, pc::kFullViewRows);
        std::vector<std::string> command = {std::string("TERM=") + c.term, program.path,
                                            program.terminalOption};
        if (c.colourOption) command.emplace_back("--color=16");
        START_OR_SKIP(session, "/usr/bin/env", command,
                      {"COLORTERM", "DISPLAY", "WAYLAND_DISPLAY"});
        int compared = 0;
        int mismatches = -1;
        session.PumpUntil(
            [&] {
                mismatches = LogoMismatches(session.view, *view, program.frame, compared);
                return mismatches == 0 && session.view.altScreen == c.altScreen;
            },
            kTimeout);
        EXPECT_EQ(mismatches, 0) << "of " << compared << " logo cells";
        EXPECT_EQ(session.view.altScreen, c.altScreen);
        EXPECT_GT(compared, 320 * 20);
        session.Send("\x1b");
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 0);
        // No 38;5, 48;5 or 38;2 anywhere, the credit line included.
        EXPECT_EQ(pc::test::SgrOutside(session.Output(), c.allowed), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, PixelColoursOnATerminal,
                         ::testing::ValuesIn(screen_programs::Programs()),
                         [](const ::testing::TestParamInfo<screen_programs::Program>& program) {
                             return program.param.name;
                         });

} // namespace
