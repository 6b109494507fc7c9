// Real binaries on a pseudo-terminal, read back by libvterm: what reaches the screen in each
// colour tier and on a 24-row terminal, how keys arrive, and that the terminal is handed back
// exactly after an end, a stop and a resume (the endings by signal:
// tests/platform/kit/tty_pty_test.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "demo_page.h"
#include "platform/headless/headless_host.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using test::PtySession;

constexpr int kTimeout = 10'000;
const std::string kDemo = TAVIK_TERMINAL_DEMO;

// The demo page as the headless host draws it after these keys were typed into the field:
// what the terminal must show.
TextScreen ExpectedPage(std::string_view typed = {}) {
    static Machine machine;
    static HeadlessHost host(AT_FDCWD);
    machine = Machine{};
    MachineBinding binding(machine, host);
    demo::DrawPage();
    for (const char key : typed) {
        WriteText({&key, 1});
        demo::ShowKey(static_cast<std::uint8_t>(key), 0);
    }
    return machine.text;
}

bool PageShown(const PtySession& session) {
    return session.view.RowText(0).find("Terminal host demo") != std::string::npos &&
           session.view.RowText(demo::kFieldRow - 1).find("Name:") != std::string::npos;
}

// The colour grid (rows 8-15: 'A' + foreground, then '#', on each background) as the tier
// sends it; "" when right, else the first cell that is not.
std::string ColourGridMismatch(const PtySession& session, ColourTier tier) {
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            for (int half = 0; half < 2; ++half) {
                const int column = 8 + 2 * foreground + half;
                const test::ViewCell cell = session.view.Cell(column, 7 + background);
                const char32_t glyph = half == 0 ? U'A' + static_cast<char32_t>(foreground) : U'#';
                if (cell.glyph != glyph ||
                    !test::ShowsTextColour(cell.foreground, foreground, tier, true) ||
                    !test::ShowsTextColour(cell.background, background, tier, false)) {
                    return "cell " + std::to_string(column + 1) + "," +
                           std::to_string(background + 8);
                }
            }
        }
    }
    return {};
}

TEST(TerminalPty, ShowsCellsAndColoursInEachTier) {
    for (const ColourTier tier : test::kColourTiers) {
        SCOPED_TRACE(test::TierName(tier));
        PtySession session(80, 25);
        STARTED_OR_SKIP(test::RunInTier(session, tier, kDemo));
        ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
        session.Settle();
        EXPECT_TRUE(session.view.altScreen);
        EXPECT_EQ(ColourGridMismatch(session, tier), "");
        if (tier == ColourTier::Xterm256) {
            EXPECT_EQ(test::CompareColours(session.view, ExpectedPage(), tier), "");
        } else {
            EXPECT_EQ(test::CompareWithScreen(session.view, ExpectedPage(),
                                              tier == ColourTier::TrueColour),
                      "");
        }
        EXPECT_EQ(session.view.cursorShape, 2); // underline
        EXPECT_EQ(session.view.CursorColumn() + 1, demo::kFieldColumn);
        EXPECT_EQ(session.view.CursorRow() + 1, demo::kFieldRow);
    }
}

// The key row shows what ReadKeyCode gave: a character, or 0 and the scan code.
struct KeyCase {
    std::string_view bytes;
    std::string_view shown;
};

TEST(TerminalPty, KeysArriveAsPcKeystrokes) {
    PtySession session(80, 25);
    START_OR_SKIP(session, kDemo, {});
    ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
    const KeyCase cases[] = {
        {"a", "Key:  97   0"},
        {"\x03", "Key:   3   0"},
        {"\x1b[A", "Key:   0  72"},
        {"\x1bOB", "Key:   0  80"},
        {"\x1b[3~", "Key:   0  83"},
        {"\x1b[24~", "Key:   0 134"},
        {"\x1b"
         "d",
         "Key:   0  32"},
        {"\xc3\xa9", "Key: 130   0"},
        {"\x7f", "Key:   8   0"},
        {"\r", "Key:  13   0"},
    };
    for (const KeyCase& key : cases) {
        session.Send(key.bytes);
        EXPECT_TRUE(session.WaitForText(demo::kKeyRow - 1, key.shown, kTimeout))
            << key.shown << " / shown: " << session.view.RowText(demo::kKeyRow - 1);
    }
    // Ctrl-C ended nothing: typing still reaches the field.
    session.Send("xyz");
    EXPECT_TRUE(session.WaitForText(demo::kFieldRow - 1, "Name:  xyz", kTimeout));
    EXPECT_FALSE(session.exited);
}

// The banner lines set their background too (black as a real black), so they read the same
// on a light terminal; the colour is reset after them.
TEST(TerminalPty, EndRestoresAndPrintsTheBannerInEachTier) {
    for (const ColourTier tier : test::kColourTiers) {
        SCOPED_TRACE(test::TierName(tier));
        PtySession session(80, 25);
        STARTED_OR_SKIP(test::RunInTier(session, tier, kDemo));
        ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
        session.Send("\x1b"); // a lone Escape ends the demo
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 1);
        ExpectHandedBack(session);
        EXPECT_EQ(session.view.RowText(0), "Terminal demo ended.");
        EXPECT_EQ(session.view.RowText(1), "Second banner line");
        const test::ViewCell first = session.view.Cell(0, 0);
        EXPECT_TRUE(test::ShowsTextColour(first.foreground, 14, tier, true)); // yellow
        EXPECT_TRUE(test::ShowsTextColour(first.background, 0, tier, false));
        EXPECT_TRUE(test::ShowsTextColour(session.view.Cell(17, 1).background, 0, tier, false));
        EXPECT_TRUE(session.view.Cell(0, 2).background.isDefault); // colour reset after
    }
}

TEST(TerminalPty, StopAndContinue) {
    PtySession session(80, 25);
    START_OR_SKIP(session, kDemo, {});
    ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
    session.Send("ab");
    ASSERT_TRUE(session.WaitForText(demo::kFieldRow - 1, "Name:  ab", kTimeout));
    session.Signal(SIGTSTP);
    ASSERT_TRUE(session.WaitForStop(kTimeout));
    ExpectHandedBack(session);
    session.Signal(SIGCONT);
    ASSERT_TRUE(
        session.PumpUntil([&] { return session.view.altScreen && PageShown(session); }, kTimeout));
    session.Settle();
    EXPECT_TRUE(session.view.RowText(demo::kFieldRow - 1).find("Name:  ab") != std::string::npos);
    EXPECT_FALSE(test::SameModes(session.Modes(), session.StartModes())); // raw again
    session.Send("c\x1b");
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 1);
    ExpectHandedBack(session);
}

// SIGSTOP cannot be caught: a shell puts its own modes back meanwhile. On SIGCONT the host
// takes raw mode again and repaints the whole screen.
TEST(TerminalPty, ContinueAfterUncatchableStop) {
    PtySession session(80, 25);
    STARTED_OR_SKIP(test::RunInTier(session, ColourTier::Ansi16, kDemo));
    ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
    session.Settle();
    session.Signal(SIGSTOP);
    ASSERT_TRUE(session.WaitForStop(kTimeout));
    session.SetModes(session.StartModes());
    session.view.Feed("\x1b[2J"); // what the terminal showed is gone
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
    session.Settle();
    EXPECT_EQ(test::CompareWithScreen(session.view, ExpectedPage(), false), "");
    EXPECT_FALSE(test::SameModes(session.Modes(), session.StartModes()));
    session.Send("q");
    EXPECT_TRUE(session.WaitForText(demo::kFieldRow - 1, "Name:  q", kTimeout));
}

TEST(TerminalPty, SmallTerminalWaitsAndKeepsKeys) {
    PtySession session(60, 20);
    STARTED_OR_SKIP(test::RunInTier(session, ColourTier::Ansi16, kDemo));
    ASSERT_TRUE(session.PumpUntil(
        [&] {
            for (int row = 0; row < 20; ++row) {
                if (session.view.RowText(row).find("needs 80 x 25") != std::string::npos)
                    return true;
            }
            return false;
        },
        kTimeout));
    session.Send("hi");
    session.Settle();
    session.Resize(100, 30);
    ASSERT_TRUE(session.WaitForText(demo::kFieldRow - 1, "Name:  hi", kTimeout));
    session.Settle();
    EXPECT_EQ(test::CompareWithScreen(session.view, ExpectedPage("hi"), false), "");
    // Mid-run: too small, then large enough again; a full, correct redraw.
    session.Resize(70, 25);
    ASSERT_TRUE(session.PumpUntil(
        [&] {
            for (int row = 0; row < 25; ++row) {
                if (session.view.RowText(row).find("needs 80 x 25") != std::string::npos)
                    return true;
            }
            return false;
        },
        kTimeout));
    session.Send("!");
    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitForText(demo::kFieldRow - 1, "Name:  hi!", kTimeout));
    EXPECT_TRUE(session.WaitForText(demo::kKeyRow - 1, "Key:  33   0", kTimeout));
    EXPECT_TRUE(session.WaitForText(0, "Terminal host demo", kTimeout));
}

bool NoticeShown(const PtySession& session, std::string_view size) {
    for (int row = 0; row < session.view.rows; ++row) {
        if (session.view.RowText(row).find(size) != std::string::npos) return true;
    }
    return false;
}

// The demo page with row 25 empty (F2) or in use (F3), after that key.
TextScreen PageWithLastRow(bool inUse) {
    TextScreen page = ExpectedPage();
    Machine machine;
    machine.text = page;
    HeadlessHost host(AT_FDCWD);
    MachineBinding binding(machine, host);
    demo::SetLastRow(inUse);
    demo::ShowKey(0, inUse ? 61 : 60);
    return machine.text;
}

// 80x24 is enough while row 25 is empty: rows 1-24 show and row 25 stays in the machine.
// While row 25 is in use a 24-row terminal gets the notice for 80 x 25, until it has 25 rows.
TEST(TerminalPty, TwentyFourRowsWhileRowTwentyFiveIsEmpty) {
    constexpr std::string_view kF2 = "\x1bOQ";
    constexpr std::string_view kF3 = "\x1bOR";
    PtySession session(80, 24);
    STARTED_OR_SKIP(test::RunInTier(session, ColourTier::Ansi16, kDemo));
    // The page is blue down to row 25.
    ASSERT_TRUE(session.PumpUntil([&] { return NoticeShown(session, "needs 80 x 25"); }, kTimeout));
    session.Resize(80, 25);
    ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
    session.Send(kF2);
    ASSERT_TRUE(session.WaitForText(demo::kKeyRow - 1, "Key:   0  60", kTimeout));
    session.Resize(80, 24);
    const TextScreen empty = PageWithLastRow(false);
    ASSERT_TRUE(session.PumpUntil(
        [&] { return test::CompareShownRows(session.view, empty, ColourTier::Ansi16, 24).empty(); },
        kTimeout));
    EXPECT_EQ(session.view.CursorColumn() + 1, demo::kFieldColumn);
    EXPECT_EQ(session.view.CursorRow() + 1, demo::kFieldRow);
    session.Send("ok");
    EXPECT_TRUE(session.WaitForText(demo::kFieldRow - 1, "Name:  ok", kTimeout));
    // Too narrow now; 80x24 would do.
    session.Resize(70, 24);
    ASSERT_TRUE(session.PumpUntil([&] { return NoticeShown(session, "needs 80 x 24"); }, kTimeout));
    session.Resize(80, 24);
    ASSERT_TRUE(session.WaitForText(0, "Terminal host demo", kTimeout));
    // Row 25 in use again.
    session.Send(kF3);
    ASSERT_TRUE(session.PumpUntil([&] { return NoticeShown(session, "needs 80 x 25"); }, kTimeout));
    session.Resize(80, 25);
    ASSERT_TRUE(
        session.WaitForText(kTextRows - 1, "  " + std::string(demo::kLastRowText), kTimeout));
    session.Send("\x1b");
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    ExpectHandedBack(session);
}

// CPU time (user + system) of a process so far, in clock ticks, from /proc.
long CpuTicks(pid_t pid) {
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return -1;
    char text[1024] = {};
    const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const char* field = std::strrchr(text, ')'); // the name may hold spaces
    if (size == 0 || field == nullptr) return -1;
    long user = 0;
    long system = 0;
    // Fields after the name: state, then 10 numbers, then utime and stime.
    if (std::sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user,
                    &system) != 2) {
        return -1;
    }
    return user + system;
}

// Waiting for a key sleeps in poll(): an idle second costs next to no CPU.
TEST(TerminalPty, IdleWaitBurnsNoCpu) {
    PtySession session(80, 25);
    START_OR_SKIP(session, kDemo, {});
    ASSERT_TRUE(session.PumpUntil([&] { return PageShown(session); }, kTimeout));
    session.Settle();
    const long before = CpuTicks(session.ProgramPid());
    ASSERT_GE(before, 0) << "cannot read /proc";
    usleep(1'000'000);
    const long after = CpuTicks(session.ProgramPid());
    EXPECT_LE(after - before, 2) << "ticks of " << sysconf(_SC_CLK_TCK) << " per second";
}

TEST(TerminalPty, RefusesWhenNotATerminal) {
    const std::string command = kDemo + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    ASSERT_TRUE(got);
    EXPECT_STREQ(line, "terminal_demo: standard input is not a terminal\n");
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
} // namespace pc
