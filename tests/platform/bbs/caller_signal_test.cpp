// A caller's run ended by signals through the kit's signal module, as the terminal's run is
// (tests/platform/kit/tty_pty_test.cpp): a door on a pseudo-terminal is sent every signal
// whose default action ends a process and every fault, each while a form is half typed. Each
// time the pty's modes come back, no form is left, the parent sees the same signal, and an
// ending signal (not a fault) leaves its log line first. A caller who reads nothing (a
// stalled link) never keeps a signal from ending the run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/platform/bbs/log_times.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string SignalLogLine(int signal) {
    return "appgen: node -, alias -, form \"HALF.APP\", not saved (ended by a signal " +
           std::to_string(signal) + ")\n";
}

TEST(CallerSignals, EverySignalRestoresLeavesNoFormAndEndsByIt) {
    struct Case {
        int signal;
        bool logged; // an ending signal says its log line; a fault restores and re-raises
    };
    std::vector<Case> cases;
    for (const int signal :
         {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
          SIGVTALRM, SIGPROF, SIGPWR, SIGIO, SIGSTKFLT, SIGRTMIN, SIGRTMAX})
        cases.push_back({signal, true});
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        cases.push_back({signal, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        TempFolder forms;
        TempFolder logs;
        const std::string log = logs.file("calls.log");
        test::PtySession session(80, 25);
        START_OR_SKIP(session, kAppgen, {"--door-stdio", "--forms", forms.path(), "--log", log}, {},
                      logs.path());
        ASSERT_TRUE(session.WaitForText(6, "Application Filename:", kTimeout));
        KeyScript typed;
        typed.type("HALF.APP").enter().type("handle");
        session.Send(test::TerminalBytes(typed.keys));
        ASSERT_TRUE(session.WaitForText(6, "handle", kTimeout));
        session.Signal(c.signal);
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.termSignal, c.signal) << "exit code " << session.exitCode;
        EXPECT_TRUE(test::SameModes(session.Modes(), session.StartModes()));
        EXPECT_TRUE(forms.names().empty());
        EXPECT_EQ(test::WithoutLogTimes(ReadText(log)), c.logged ? SignalLogLine(c.signal) : "");
    }
}

// Window size reports make the whole screen go out again; the test reads none of it, so the
// connection fills up and the program waits to write. A signal still ends it at once; with no
// signal the run ends once no byte went out for the idle time, as a hang-up (129), unsaved.
TEST(CallerSignals, SignalOrStallEndsTheRunWhileTheCallerReadsNothing) {
    constexpr char kSizeReports[] = "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"  // 80 x 25
                                    "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"; // 80 x 24
    const std::string_view reports(kSizeReports, sizeof kSizeReports - 1);
    struct Case {
        int signal; // 0: none, the output stalls until the idle time
        int outputBufferBytes;
        std::string_view logReason;
    };
    const Case cases[] = {
        {SIGTERM, 0, "not saved (ended by a signal"},
        {SIGHUP, 0, "not saved (ended by a signal"},
        {SIGINT, 0, "not saved (ended by a signal"},
        {SIGTERM, 4096, "not saved (ended by a signal"},
        {0, 4096, "not saved (caller stopped reading)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal != 0 ? strsignal(c.signal) : "no signal");
        SCOPED_TRACE("output buffer " + std::to_string(c.outputBufferBytes));
        TempFolder forms;
        test::CallerSession session;
        session.outputBufferBytes = c.outputBufferBytes;
        ASSERT_TRUE(session.Start(kAppgen, test::Link::DoorSocket,
                                  {"--forms", forms.path(), "--idle", "0.05"}, forms.path()));
        ASSERT_TRUE(session.PumpUntil(
            [&] { return session.data.find("self-explanitory") != std::string::npos; }, kTimeout));
        KeyScript typed;
        typed.type("HALF.APP").enter().type("handle");
        session.Send(test::TerminalBytes(typed.keys));
        for (int i = 0; i < 3000; ++i) session.Send(reports);
        usleep(300'000);
        if (c.signal != 0) session.Signal(c.signal);
        ASSERT_TRUE(session.WaitForExit(kTimeout, false)) << "the run did not end";
        if (c.signal != 0) {
            EXPECT_EQ(session.termSignal, c.signal);
        } else {
            EXPECT_EQ(session.termSignal, 0);
            EXPECT_EQ(session.exitCode, kHangUpStatus);
        }
        EXPECT_TRUE(forms.names().empty());
        EXPECT_NE(session.ErrorText().find(c.logReason), std::string::npos) << session.ErrorText();
    }
}

} // namespace
} // namespace pc
