// The pixel terminal host as a person sees it: the real program on a pseudo-terminal, its
// output read back by libvterm; the logo's colours checked cell by cell, then Escape ends it
// and the user's screen comes back with the credit line on it, in each colour tier.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/escapes.h"
#include "platform/pixel_terminal/pixel_view.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_programs.h"

namespace {

using pc::test::PtySession;
using pc::test::VtermView;

constexpr char32_t kUpperHalfBlock = U'\u2580';

// The host's terminal: a 24-bit xterm (TERM comes from the session), no display to open a
// window on.
const std::vector<std::string> kEnvironment = {"COLORTERM=truecolor", "DISPLAY", "WAYLAND_DISPLAY"};
constexpr int kTimeout = 10'000;

// Escape ends the program, which exits with status 0.
void ExpectEscapeEnds(PtySession& session) {
    session.Send({&pc::escapes::kEscape, 1});
    ASSERT_TRUE(session.WaitForExit(kTimeout)) << "Escape did not end it";
    ASSERT_EQ(session.termSignal, 0);
    EXPECT_EQ(session.exitCode, 0);
}

// Cells of the full-size view whose two pixels are both static logo pixels.
int LogoMismatches(const VtermView& screen, const pc::Vga& frame, int& compared) {
    int mismatches = 0;
    compared = 0;
    for (int row = demo::kLogoTop / 2; row <= demo::kLogoBottom / 2; ++row) {
        for (int column = 0; column < pc::kGraphicsWidth; ++column) {
            if (!screen_programs::StaticPixel(frame, column, 2 * row) ||
                !screen_programs::StaticPixel(frame, column, 2 * row + 1))
                continue;
            ++compared;
            const pc::test::ViewCell cell = screen.Cell(column, row);
            const std::uint32_t top = pc::DacColour(
                frame, frame.frameBuffer[static_cast<std::size_t>(2 * row * 320 + column)]);
            const std::uint32_t bottom = pc::DacColour(
                frame, frame.frameBuffer[static_cast<std::size_t>((2 * row + 1) * 320 + column)]);
            const bool right =
                cell.background.rgb == bottom &&
                (top == bottom ? true
                               : cell.glyph == kUpperHalfBlock && cell.foreground.rgb == top);
            mismatches += right ? 0 : 1;
        }
    }
    return mismatches;
}

void ExpectUserScreenBack(const PtySession& session, const screen_programs::Program& program) {
    ExpectHandedBack(session);
    EXPECT_EQ(session.view.RowText(0), program.credit);
    EXPECT_EQ(session.view.CursorColumn(), 0);
    EXPECT_EQ(session.view.CursorRow(), 1);
}

class PixelTerminalScreen : public ::testing::TestWithParam<screen_programs::Program> {};

TEST_P(PixelTerminalScreen, ShowsTheLogoInFullColourAndRestoresOnEscape) {
    const screen_programs::Program& program = GetParam();
    PtySession session(pc::kFullViewColumns, pc::kFullViewRows);
    START_OR_SKIP(session, program.path, {program.terminalOption}, kEnvironment);
    const VtermView& screen = session.view;
    int compared = 0;
    int mismatches = -1;
    session.PumpUntil(
        [&] {
            mismatches = LogoMismatches(screen, program.frame, compared);
            return mismatches == 0 && screen.altScreen;
        },
        kTimeout);
    EXPECT_TRUE(screen.altScreen);
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_FALSE(screen.autowrap) << "a full last column would scroll the picture";
    EXPECT_EQ(mismatches, 0) << "of " << compared << " logo cells";
    EXPECT_GT(compared, 320 * 20);
    ASSERT_NO_FATAL_FAILURE(ExpectEscapeEnds(session));
    ExpectUserScreenBack(session, program);
    // The credit's colours: 24-bit, as COLORTERM says; white first letter, dark grey bracket.
    EXPECT_TRUE(screen.Cell(0, 0).foreground.isRgb);
    EXPECT_EQ(screen.Cell(0, 0).foreground.rgb, 0xFFFFFFu);
    const auto bracket = static_cast<int>(program.credit.find('['));
    EXPECT_EQ(screen.Cell(bracket, 0).foreground.rgb, 0x555555u);
}

TEST_P(PixelTerminalScreen, SmallTerminalShowsANoticeAndEscapeStillEnds) {
    const screen_programs::Program& program = GetParam();
    PtySession session(60, 20);
    START_OR_SKIP(session, program.path, {program.terminalOption}, kEnvironment);
    bool notice = false;
    session.PumpUntil(
        [&] {
            for (int row = 0; row < 20 && !notice; ++row)
                notice = session.view.RowText(row).find("needs 80 x 24") != std::string::npos;
            return notice;
        },
        kTimeout);
    EXPECT_TRUE(notice);
    ASSERT_NO_FATAL_FAILURE(ExpectEscapeEnds(session));
    ExpectUserScreenBack(session, program);
}

// Cells of a scaled view whose frame blocks hold only static pixels, checked against the
// view built from the headless frame.
int ScaledMismatches(const VtermView& screen, const pc::PixelView& view, const pc::Vga& frame,
                     int& compared) {
    const auto staticBlock = [&](int column, int pixelRow) {
        for (int y = view.rowEdges[static_cast<std::size_t>(pixelRow)];
             y < view.rowEdges[static_cast<std::size_t>(pixelRow) + 1]; ++y)
            for (int x = view.columnEdges[static_cast<std::size_t>(column)];
                 x < view.columnEdges[static_cast<std::size_t>(column) + 1]; ++x)
                if (!screen_programs::StaticPixel(frame, x, y)) return false;
        return true;
    };
    int mismatches = 0;
    compared = 0;
    for (int row = 0; row < view.viewRows; ++row) {
        for (int column = 0; column < view.viewColumns; ++column) {
            if (!staticBlock(column, 2 * row) || !staticBlock(column, 2 * row + 1)) continue;
            ++compared;
            const pc::HalfBlockCell expected =
                view.cells[static_cast<std::size_t>(row * view.viewColumns + column)];
            const pc::test::ViewCell cell =
                screen.Cell(view.originColumn + column, view.originRow + row);
            const bool right =
                cell.background.rgb == expected.bottom &&
                (expected.top == expected.bottom || cell.foreground.rgb == expected.top);
            mismatches += right ? 0 : 1;
        }
    }
    return mismatches;
}

TEST_P(PixelTerminalScreen, ScaledViewShowsTheLogoInAnEightyColumnTerminal) {
    const screen_programs::Program& program = GetParam();
    // Cells of the view whose pixels are all static logo pixels, at the least.
    const struct {
        int rows;
        int leastCompared;
    } sizes[] = {{25, 80 * 4}, {24, 76 * 3}};
    for (const auto& [rows, leastCompared] : sizes) {
        SCOPED_TRACE(rows);
        auto view = std::make_unique<pc::PixelView>();
        pc::ResizePixelView(*view, 80, rows);
        pc::BuildPixelCells(*view, program.frame);
        PtySession session(80, rows);
        START_OR_SKIP(session, program.path, {program.terminalOption}, kEnvironment);
        int compared = 0;
        int mismatches = -1;
        session.PumpUntil(
            [&] {
                mismatches = ScaledMismatches(session.view, *view, program.frame, compared);
                return mismatches == 0 && session.view.altScreen;
            },
            kTimeout);
        EXPECT_EQ(mismatches, 0) << "of " << compared << " logo cells";
        EXPECT_GT(compared, leastCompared);
        ASSERT_NO_FATAL_FAILURE(ExpectEscapeEnds(session));
    }
}

// In each tier on an 80x24 terminal: the picture in 24-bit, 256 or the 16 colours, then the
// credit line with every letter on a real black background, so that it reads the same on a
// light terminal.
TEST_P(PixelTerminalScreen, CreditLineInEachTier) {
    const screen_programs::Program& program = GetParam();
    for (const pc::ColourTier tier : pc::test::kColourTiers) {
        SCOPED_TRACE(pc::test::TierName(tier));
        pc::test::PtySession session(80, 24);
        const auto started =
            pc::test::RunInTier(session, tier, program.path, {}, {program.terminalOption});
        if (started == pc::test::PtySession::Start::NoPty) GTEST_SKIP() << "no pseudo-terminal";
        ASSERT_EQ(started, pc::test::PtySession::Start::Running);
        const int logoRow = 12;
        ASSERT_TRUE(session.PumpUntil(
            [&] { return session.view.altScreen && session.view.Cell(40, logoRow).glyph != 0; },
            10'000));
        const pc::test::ViewColour logo = session.view.Cell(40, logoRow).background;
        EXPECT_EQ(logo.isRgb, tier == pc::ColourTier::TrueColour);
        if (tier == pc::ColourTier::Xterm256) {
            EXPECT_GE(logo.index, 16);
        }
        if (tier == pc::ColourTier::Ansi16) {
            EXPECT_LT(logo.index, 16);
        }
        session.Send("\x1b");
        ASSERT_TRUE(session.WaitForExit(10'000));
        EXPECT_EQ(session.exitCode, 0);
        ASSERT_EQ(session.view.RowText(0), program.credit);
        EXPECT_TRUE(pc::test::ShowsTextColour(session.view.Cell(0, 0).foreground, 15, tier, true));
        for (int column = 0; column < static_cast<int>(program.credit.size()); ++column) {
            EXPECT_TRUE(
                pc::test::ShowsTextColour(session.view.Cell(column, 0).background, 0, tier, false))
                << "column " << column + 1;
        }
    }
}

TEST_P(PixelTerminalScreen, TerminationSignalRestoresTheTerminal) {
    const screen_programs::Program& program = GetParam();
    PtySession session(pc::kFullViewColumns, pc::kFullViewRows);
    START_OR_SKIP(session, program.path, {program.terminalOption}, kEnvironment);
    session.PumpUntil([&] { return session.view.altScreen; }, kTimeout);
    session.PumpUntil([] { return false; }, 100); // a few frames in
    session.Signal(SIGTERM);
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    ExpectHandedBack(session);
}

INSTANTIATE_TEST_SUITE_P(Programs, PixelTerminalScreen,
                         ::testing::ValuesIn(screen_programs::Programs()),
                         [](const ::testing::TestParamInfo<screen_programs::Program>& program) {
                             return program.param.name;
                         });

} // namespace
