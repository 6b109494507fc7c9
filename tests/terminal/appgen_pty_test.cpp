// The application generator itself on a pseudo-terminal: the file-name page as the terminal
// shows it (cells and colours, both colour modes) against the headless run, and the
// terminal handed back after a finished run and after SIGTERM / SIGHUP mid-run.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "appgen_run.h"
#include "pty_harness.h"

namespace pc {
namespace {

using test::PtySession;

// Shared limit for the page waits and the exit waits below.
constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

// A macro rather than a function because GTEST_SKIP and ASSERT_EQ return from the function they
// stand in: here that is the test body, so nothing after it runs on a session that never started.
#define START_OR_SKIP(session, ...)                                                                \
    do {                                                                                           \
        const auto started = (session).Run(__VA_ARGS__);                                           \
        if (started == PtySession::Start::NoPty) GTEST_SKIP() << "no pseudo-terminal here";        \
        ASSERT_EQ(started, PtySession::Start::Running) << "cannot run " << kAppgen;                \
    } while (0)

// The page the headless host holds when the generator first waits for a key.
const TextScreen& FileNamePage() {
    // The headless run happens once, on the first call; later calls get the same page. The lambda
    // returns the text by value, so the page outlives the run and its temporary folder.
    static const TextScreen page = [] {
        appgen_test::TempFolder folder;
        const appgen_test::RunResult run = appgen_test::RunAppgen({}, folder.fd());
        return run.machine->text;
    }();
    return page;
}

// Meant for after WaitForExit, when the program's last bytes have reached the view. The cursor
// values expected here are the ones a new VtermView starts with.
void ExpectHandedBack(const PtySession& session) {
    EXPECT_TRUE(test::SameModes(session.Modes(), session.StartModes()));
    EXPECT_FALSE(session.view.altScreen);
    EXPECT_TRUE(session.view.cursorVisible);
    EXPECT_EQ(session.view.cursorShape, 1);
    EXPECT_TRUE(session.view.cursorBlink);
}

bool Shows(const PtySession& session, const TextScreen& screen, bool trueColour) {
    return test::CompareWithScreen(session.view, screen, trueColour).empty();
}

TEST(AppgenPty, FileNamePageCellsAndColours) {
    for (const bool trueColour : {false, true}) {
        appgen_test::TempFolder folder;
        PtySession session(80, 25);
        START_OR_SKIP(session, kAppgen, {},
                      trueColour ? std::vector<std::string>{"COLORTERM=truecolor"}
                                 : std::vector<std::string>{},
                      folder.path());
        const TextScreen& page = FileNamePage();
        // The result is not checked: after a timeout the comparison below fails and names the
        // first differing cell, which says more than a false.
        session.PumpUntil([&] { return Shows(session, page, trueColour); }, kTimeout);
        EXPECT_EQ(test::CompareWithScreen(session.view, page, trueColour), "");
        // The page counts its cursor from 1 and the view from 0, so view column 0 matches page
        // column 1.
        if (page.cursorShape == CursorShape::Normal) {
            EXPECT_EQ(session.view.CursorColumn() + 1, page.cursorColumn);
            EXPECT_EQ(session.view.CursorRow() + 1, page.cursorRow);
        }
    }
}

TEST(AppgenPty, FinishedRunHandsTheTerminalBack) {
    appgen_test::TempFolder folder;
    PtySession session(80, 25);
    START_OR_SKIP(session, kAppgen, {}, {}, folder.path());
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, FileNamePage(), false); }, kTimeout));
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("RUN.APP");
    script.then(appgen_test::LeaveFromMenu());
    session.Send(test::TerminalBytes(script.keys));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    // A finished run ends with 1, not 0.
    EXPECT_EQ(session.exitCode, 1);
    ExpectHandedBack(session);
    EXPECT_NE(session.view.RowText(0).find("Tavik Application Generator v.30"), std::string::npos)
        << session.view.RowText(0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"RUN.APP"});
}

TEST(AppgenPty, KilledMidRunHandsTheTerminalBackAndLeavesNoFile) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        appgen_test::TempFolder folder;
        PtySession session(80, 25);
        START_OR_SKIP(session, kAppgen, {}, {}, folder.path());
        ASSERT_TRUE(
            session.PumpUntil([&] { return Shows(session, FileNamePage(), false); }, kTimeout));
        appgen_test::KeyScript script;
        // No Enter follows "handle", so the signal finds the form half filled in.
        script.type("HALF.APP").enter().type("handle");
        session.Send(test::TerminalBytes(script.keys));
        // Gives the program time to take the keys. A signal that came before the temporary file
        // existed would let the empty-folder check at the end pass without proving any clean-up.
        session.Settle(300);
        ASSERT_FALSE(folder.names().empty()) << "the form's temporary file should exist by now";
        session.Signal(signal);
        ASSERT_TRUE(session.WaitForExit(kTimeout)) << signal;
        // The shell's convention for death by signal: 143 for SIGTERM (15), 129 for SIGHUP (1).
        EXPECT_EQ(session.exitCode, 128 + signal);
        ExpectHandedBack(session);
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << signal;
    }
}

} // namespace
} // namespace pc
