// The pixel terminal host as a person sees it: the real program on a pseudo-terminal, its
// output read back by libvterm; the logo's colours checked cell by cell, then Escape ends it
// and the user's screen comes back with the credit line on it, in each colour tier.
#include <gtest/gtest.h>
#include <pty.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/pixel_terminal/pixel_view.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_programs.h"
#include "tests/support/vterm_screen.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kUpperHalfBlock = 0x2580;

// A program on the slave side of a pseudo-terminal of the given size.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;

    bool Start(const std::string& path, const std::string& option, int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) return false;
        if (pid == 0) {
            child_process::ApplyEnvironment({{"TERM", "xterm-256color"},
                                             {"COLORTERM", "truecolor"},
                                             {"DISPLAY", ""},
                                             {"WAYLAND_DISPLAY", ""}});
            child_process::Exec({path, option});
        }
        fcntl(master, F_SETFL, O_NONBLOCK);
        return true;
    }

    // Feeds what arrives to the screen for a while or until done() says so.
    template <typename Done>
    bool Pump(testing_terminal::Screen& screen, std::chrono::milliseconds timeout, Done done) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::string bytes;
        while (std::chrono::steady_clock::now() < end) {
            bytes.clear();
            child_process::Drain(master, bytes);
            screen.Feed(bytes);
            if (done()) return true;
            pollfd wait{master, POLLIN, 0};
            poll(&wait, 1, 20);
        }
        return false;
    }

    void Type(std::string_view bytes) const {
        if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE() << "could not type";
    }

    // Waits for the end, feeding the last output to the screen; false on timeout.
    bool WaitForExit(testing_terminal::Screen& screen, int& status) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        std::string bytes;
        while (std::chrono::steady_clock::now() < end) {
            bytes.clear();
            child_process::Drain(master, bytes);
            screen.Feed(bytes);
            if (waitpid(pid, &status, WNOHANG) == pid) {
                bytes.clear();
                child_process::Drain(master, bytes); // the slave side stays readable until closed
                screen.Feed(bytes);
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    ~TerminalRun() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (master >= 0) close(master);
    }
};

// Cells of the full-size view whose two pixels are both static logo pixels.
int LogoMismatches(const testing_terminal::Screen& screen, const pc::Vga& frame, int& compared) {
    int mismatches = 0;
    compared = 0;
    for (int row = demo::kLogoTop / 2; row <= demo::kLogoBottom / 2; ++row) {
        for (int column = 0; column < pc::kGraphicsWidth; ++column) {
            if (!screen_programs::StaticPixel(frame, column, 2 * row) ||
                !screen_programs::StaticPixel(frame, column, 2 * row + 1))
                continue;
            ++compared;
            const testing_terminal::Cell cell = screen.At(column, row);
            const std::uint32_t top = pc::DacColour(
                frame, frame.frameBuffer[static_cast<std::size_t>(2 * row * 320 + column)]);
            const std::uint32_t bottom = pc::DacColour(
                frame, frame.frameBuffer[static_cast<std::size_t>((2 * row + 1) * 320 + column)]);
            const bool right =
                cell.background == bottom &&
                (top == bottom ? true
                               : cell.character == kUpperHalfBlock && cell.foreground == top);
            mismatches += right ? 0 : 1;
        }
    }
    return mismatches;
}

void ExpectUserScreenBack(testing_terminal::Screen& screen,
                          const screen_programs::Program& program) {
    EXPECT_FALSE(screen.altScreen) << "still on the alternate screen";
    EXPECT_TRUE(screen.cursorVisible) << "cursor left hidden";
    EXPECT_EQ(screen.RowText(0), program.credit);
    int column = -1;
    int row = -1;
    screen.CursorPosition(column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1);
}

class PixelTerminalScreen : public ::testing::TestWithParam<screen_programs::Program> {};

TEST_P(PixelTerminalScreen, ShowsTheLogoInFullColourAndRestoresOnEscape) {
    const screen_programs::Program& program = GetParam();
    testing_terminal::Screen screen(pc::kFullViewColumns, pc::kFullViewRows);
    TerminalRun run;
    ASSERT_TRUE(
        run.Start(program.path, program.terminalOption, pc::kFullViewColumns, pc::kFullViewRows));
    int compared = 0;
    int mismatches = -1;
    run.Pump(screen, 10s, [&] {
        mismatches = LogoMismatches(screen, program.frame, compared);
        return mismatches == 0 && screen.altScreen;
    });
    EXPECT_TRUE(screen.altScreen);
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(mismatches, 0) << "of " << compared << " logo cells";
    EXPECT_GT(compared, 320 * 20);
    run.Type("\x1b");
    int status = 0;
    ASSERT_TRUE(run.WaitForExit(screen, status)) << "Escape did not end it";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectUserScreenBack(screen, program);
    // The credit's colours: 24-bit, as COLORTERM says; white first letter, dark grey bracket.
    EXPECT_EQ(screen.At(0, 0).foreground, 0xFFFFFFu);
    const auto bracket = static_cast<int>(program.credit.find('['));
    EXPECT_EQ(screen.At(bracket, 0).foreground, 0x555555u);
}

TEST_P(PixelTerminalScreen, SmallTerminalShowsANoticeAndEscapeStillEnds) {
    const screen_programs::Program& program = GetParam();
    testing_terminal::Screen screen(60, 20);
    TerminalRun run;
    ASSERT_TRUE(run.Start(program.path, program.terminalOption, 60, 20));
    bool notice = false;
    run.Pump(screen, 10s, [&] {
        for (int row = 0; row < 20 && !notice; ++row)
            notice = screen.RowText(row).find("needs 80 x 24") != std::string::npos;
        return notice;
    });
    EXPECT_TRUE(notice);
    run.Type("\x1b");
    int status = 0;
    ASSERT_TRUE(run.WaitForExit(screen, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectUserScreenBack(screen, program);
}

// Cells of a scaled view whose frame blocks hold only static pixels, checked against the
// view built from the headless frame.
int ScaledMismatches(const testing_terminal::Screen& screen, const pc::PixelView& view,
                     const pc::Vga& frame, int& compared) {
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
            const testing_terminal::Cell cell =
                screen.At(view.originColumn + column, view.originRow + row);
            const bool right = cell.background == expected.bottom &&
                               (expected.top == expected.bottom || cell.foreground == expected.top);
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
        testing_terminal::Screen screen(80, rows);
        TerminalRun run;
        ASSERT_TRUE(run.Start(program.path, program.terminalOption, 80, rows));
        int compared = 0;
        int mismatches = -1;
        run.Pump(screen, 10s, [&] {
            mismatches = ScaledMismatches(screen, *view, program.frame, compared);
            return mismatches == 0 && screen.altScreen;
        });
        EXPECT_EQ(mismatches, 0) << "of " << compared << " logo cells";
        EXPECT_GT(compared, leastCompared);
        run.Type("\x1b");
        int status = 0;
        ASSERT_TRUE(run.WaitForExit(screen, status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// In each tier on an 80x24 terminal: the picture in 24-bit or 256 colours (a 16-colour
// terminal gets 256 too), then the credit line with every letter on a real black background,
// so that it reads the same on a light terminal.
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
        if (!logo.isRgb) {
            EXPECT_GE(logo.index, 16);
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
    testing_terminal::Screen screen(pc::kFullViewColumns, pc::kFullViewRows);
    TerminalRun run;
    ASSERT_TRUE(
        run.Start(program.path, program.terminalOption, pc::kFullViewColumns, pc::kFullViewRows));
    run.Pump(screen, 10s, [&] { return screen.altScreen; });
    std::this_thread::sleep_for(100ms);
    kill(run.pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(run.WaitForExit(screen, status));
    EXPECT_FALSE(screen.altScreen);
    EXPECT_TRUE(screen.cursorVisible);
}

INSTANTIATE_TEST_SUITE_P(Programs, PixelTerminalScreen,
                         ::testing::ValuesIn(screen_programs::Programs()),
                         [](const ::testing::TestParamInfo<screen_programs::Program>& program) {
                             return program.param.name;
                         });

} // namespace
