// The signal module on its own, in a child process per case: the child installs it with a
// restore and last words that each write one letter into a pipe, is sent a signal (or
// faults, or writes to a closed pipe, or exits) and takes its signals as a host would. The
// parent reads the letters and how the child ended: the same signal for every ending one,
// the last words before the restore, no last words for a fault, and a write of our own to a
// closed pipe failing instead of ending the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kit/signals.h"

namespace pc {
namespace {

int letters = -1; // the child's end of the pipe the hooks write into

void WriteLetter(char letter) {
    [[maybe_unused]] const ssize_t ignored = write(letters, &letter, 1);
}
void Restore() {
    WriteLetter('R');
}
void LastWords(void*, int signal) {
    WriteLetter(signal == SIGTERM ? 'T' : 'L');
}

enum class Ending { Kill, Fault, ExitAfterOwnPipeWrite, Exit };

struct Outcome {
    std::string letters;
    int termSignal = 0;
    int exitCode = -1;
};

// What the child does once the module is in: the way it ends is the case.
[[noreturn]] void ChildRun(Ending ending, int signal) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore); // faults leave no core file
    signals::User user;
    user.restore = Restore;
    user.lastWords = LastWords;
    std::string error;
    if (!signals::Install(user, error)) _exit(100);
    switch (ending) {
    case Ending::Kill:
        // From another process: a SIGPIPE or SIGXFSZ of our own is taken for our own write's.
        if (fork() == 0) {
            kill(getppid(), signal);
            _exit(0);
        }
        signals::Wait(nullptr, 0, signals::kWaitForever);
        _exit(101); // the wait must not come back
    case Ending::Fault:
        raise(signal);
        _exit(102);
    case Ending::ExitAfterOwnPipeWrite: {
        int ends[2];
        if (pipe(ends) != 0) _exit(103);
        close(ends[0]);
        const bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
        signals::Wait(nullptr, 0, 20'000'000); // a queued SIGPIPE would end the run here
        std::exit(failed ? 0 : 104);
    }
    case Ending::Exit:
        std::exit(7);
    }
    _exit(105);
}

Outcome RunChild(Ending ending, int signal) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        letters = ends[1];
        ChildRun(ending, signal);
    }
    close(ends[1]);
    Outcome outcome;
    char buffer[16];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        outcome.letters.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) outcome.termSignal = WTERMSIG(status);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

TEST(Signals, EveryEndingSignalSaysItsLastWordsRestoresAndEndsByIt) {
    const int endingSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,  SIGPIPE,      SIGXFSZ,
                                 SIGXCPU, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,    SIGPROF,
                                 SIGPWR,  SIGIO,   SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    for (const int signal : endingSignals) {
        SCOPED_TRACE(strsignal(signal));
        const Outcome outcome = RunChild(Ending::Kill, signal);
        EXPECT_EQ(outcome.termSignal, signal) << "exit code " << outcome.exitCode;
        // Last words first, then the restore; the restore at exit never runs after raise().
        EXPECT_EQ(outcome.letters, signal == SIGTERM ? "TR" : "LR");
    }
}

TEST(Signals, FaultsRestoreFromTheHandlerWithoutLastWordsAndReRaise) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(strsignal(signal));
        const Outcome outcome = RunChild(Ending::Fault, signal);
        EXPECT_EQ(outcome.termSignal, signal) << "exit code " << outcome.exitCode;
        EXPECT_EQ(outcome.letters, "R");
    }
}

TEST(Signals, OwnWriteToAClosedPipeFailsAndExitRestores) {
    const Outcome pipeWrite = RunChild(Ending::ExitAfterOwnPipeWrite, 0);
    EXPECT_EQ(pipeWrite.termSignal, 0);
    EXPECT_EQ(pipeWrite.exitCode, 0) << "104: the write did not fail with EPIPE";
    EXPECT_EQ(pipeWrite.letters, "R");

    const Outcome exited = RunChild(Ending::Exit, 0);
    EXPECT_EQ(exited.exitCode, 7);
    EXPECT_EQ(exited.letters, "R");
}

// The wait rule: the timeout passes when nothing comes, a descriptor's report ends it at once.
TEST(Signals, WaitReportsTheTimeoutOrTheDescriptor) {
    signals::User user;
    std::string error;
    ASSERT_TRUE(signals::Install(user, error)) << error;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pollfd in{ends[0], POLLIN, 0};
    EXPECT_EQ(signals::Wait(&in, 1, 1'000'000), signals::kWaitTimedOut);
    EXPECT_EQ(in.revents, 0);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_EQ(signals::Wait(&in, 1, signals::kWaitForever), 0u);
    EXPECT_NE(in.revents & POLLIN, 0);
    signals::Remove();
    EXPECT_FALSE(signals::Installed());
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(signals::TimeUntil(-1, 5), signals::kWaitForever);
    EXPECT_EQ(signals::TimeUntil(3, 5), 0);
    EXPECT_EQ(signals::TimeUntil(9, 5), 4);
}

} // namespace
} // namespace pc
