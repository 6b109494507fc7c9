// The terminal is always given back: both programs on a pseudo-terminal, ended by every signal
// whose default action ends a process, by a hang-up with no SIGHUP, and by a signal while the
// terminal reads nothing; and refused outright on a terminal that cannot place the cursor.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using test::PtySession;

constexpr int kTimeout = 10'000;

struct Program {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

const Program kAppgen{"appgen", TAVIK_APPGEN, {}};
const Program kAdintro{"adintro", TAVIK_ADINTRO, {"--terminal"}};

// The program in a folder holding the form sent last time, started and under way: appgen with
// the name typed and the first answer begun, the intro with frames on the screen.
class Ending : public ::testing::TestWithParam<Program> {
  protected:
    bool Start(PtySession& session) {
        { std::ofstream(folder.file("HALF.APP")) << kOldForm; }
        const auto started = session.Run(GetParam().path, GetParam().arguments,
                                         {"COLORTERM=truecolor", "DISPLAY="}, folder.path());
        if (started == PtySession::Start::NoPty) return false;
        EXPECT_EQ(started, PtySession::Start::Running);
        if (GetParam().name == "appgen") {
            EXPECT_TRUE(session.WaitForText(6, "Application Filename:", kTimeout));
            appgen_test::KeyScript typed;
            typed.type("HALF.APP").enter().type("handle");
            session.Send(test::TerminalBytes(typed.keys));
            EXPECT_TRUE(session.WaitForText(6, "handle", kTimeout));
        } else {
            EXPECT_TRUE(session.PumpUntil(
                [&] { return session.view.altScreen && session.Output().size() > 20'000; },
                kTimeout));
        }
        return true;
    }

    void ExpectOldFormOnly() {
        EXPECT_EQ(folder.names(), std::vector<std::string>{"HALF.APP"});
        const auto old = appgen_test::ReadFile(folder.file("HALF.APP"));
        EXPECT_EQ(std::string(old.begin(), old.end()), kOldForm);
    }

    static constexpr const char* kOldForm = "the form sent last week";
    appgen_test::TempFolder folder;
};

// Restore, remove what the run would have left, then end by the same signal.
TEST_P(Ending, EverySignalThatEndsAProcessRestoresAndEndsByIt) {
    const int signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE,   SIGXFSZ,
                           SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,
                           SIGTRAP, SIGSYS,  SIGPWR,  SIGIO,     SIGSEGV,   SIGBUS,
                           SIGFPE,  SIGILL,  SIGABRT, SIGSTKFLT, SIGRTMIN,  SIGRTMAX};
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        PtySession session(80, 25);
        if (!Start(session)) GTEST_SKIP() << "no pseudo-terminal here";
        session.Signal(signal);
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.termSignal, signal) << "exit code " << session.exitCode;
        test::ExpectHandedBack(session);
        ExpectOldFormOnly();
    }
}

// In a session of its own the program gets no SIGHUP when the terminal goes: the end of input
// and the hang-up on its descriptors end it instead, as SIGHUP would.
TEST_P(Ending, HangUpWithoutSighupEndsTheRun) {
    PtySession session(80, 25);
    session.ownSession = true;
    if (!Start(session)) GTEST_SKIP() << "no pseudo-terminal here";
    session.HangUp();
    ASSERT_TRUE(session.WaitForExit(kTimeout)) << "still running after the hang-up";
    EXPECT_EQ(session.termSignal, SIGHUP);
    ExpectOldFormOnly();
}

// A terminal that stops reading (a stalled link) fills up and takes no more output; a signal
// still ends the run, the terminal's modes come back, and nothing waits for the bytes.
TEST_P(Ending, SignalEndsTheRunWhileTheTerminalReadsNothing) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        PtySession session(80, 25);
        if (!Start(session)) GTEST_SKIP() << "no pseudo-terminal here";
        session.PauseReading(true);
        // appgen repaints its whole page at every size change; the intro writes every frame.
        for (int resize = 0; resize < 40; ++resize) {
            session.Resize(80 + resize % 2, 25);
            usleep(10'000);
        }
        usleep(300'000);
        session.Signal(signal);
        ASSERT_TRUE(session.WaitForExit(kTimeout)) << "a signal had no effect";
        EXPECT_EQ(session.termSignal, signal);
        EXPECT_TRUE(test::SameModes(session.Modes(), session.StartModes()));
        ExpectOldFormOnly();
        session.PauseReading(false);
        session.Settle(50);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Ending, ::testing::Values(kAppgen, kAdintro),
                         [](const ::testing::TestParamInfo<Program>& program) {
                             return program.param.name;
                         });

// A terminal described without cursor addressing: one line on why, exit status 2, the
// terminal untouched. TERM=dumb, and a description of our own compiled with tic.
TEST(TerminalRefusal, TerminalThatCannotPlaceTheCursor) {
    appgen_test::TempFolder terminfo;
    const std::string source = terminfo.file("glass.src");
    { std::ofstream(source) << "glass|a glass teletype, am, cols#80, bel=^G, cr=\\r, ind=\\n,\n"; }
    const std::string tic = "tic -o '" + terminfo.path() + "' '" + source + "' 2>/dev/null";
    const bool compiled = std::system(tic.c_str()) == 0;
    struct Case {
        const char* term;
        bool needsTic;
    };
    for (const Case c : {Case{"dumb", false}, Case{"glass", true}}) {
        if (c.needsTic && !compiled) continue;
        for (const Program& program : {kAppgen, kAdintro}) {
            SCOPED_TRACE(program.name + " TERM=" + c.term);
            PtySession session(80, 25);
            std::vector<std::string> arguments = {std::string("TERM=") + c.term,
                                                  "TERMINFO=" + terminfo.path(), program.path};
            arguments.insert(arguments.end(), program.arguments.begin(), program.arguments.end());
            const auto started = session.Run("/usr/bin/env", arguments);
            if (started == PtySession::Start::NoPty) GTEST_SKIP() << "no pseudo-terminal here";
            ASSERT_TRUE(session.WaitForExit(kTimeout));
            EXPECT_EQ(session.exitCode, 2);
            EXPECT_NE(session.view.RowText(0).find("cannot place the cursor"), std::string::npos)
                << session.view.RowText(0);
            EXPECT_EQ(session.view.RowText(1), "");
            EXPECT_FALSE(session.view.altScreen);
            EXPECT_TRUE(test::SameModes(session.Modes(), session.StartModes()));
        }
    }
    if (!compiled) GTEST_SKIP() << "tic is not installed: only TERM=dumb was checked";
}

} // namespace
} // namespace pc
