// PtySession: openpty, a session leader that runs the program as a foreground job, and a
// reader that feeds every output byte to libvterm.
#include "pty_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

// Runs a program on a pseudo-terminal while the test plays the user at the other end. Run forks a
// leader, which forks the program, reports its pid and stops on a status pipe, and ends the way
// the program ended. Send writes to the master side; ReadAvailable collects the output and passes
// it to the view. Waits for a condition go through PumpUntil, which keeps reading so that the
// program does not block on a full terminal buffer.
extern char** environ;

namespace pc::test {

namespace {

// Messages from the leader on the status pipe: the program's pid, then one byte per stop.
constexpr char kStoppedMessage = 'S';

// The name part of an environment entry: up to its '=', or all of it when it has none.
std::string_view EntryName(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

// The inherited environment less what the terminal under test decides (TERM, COLORTERM, and
// TMUX, which would make a program think it runs inside a multiplexer) and less what extra
// names; then TERM, unless extra gives one, and extra's NAME=value entries.
std::vector<std::string> BuildEnvironment(const std::vector<std::string>& extra) {
    constexpr std::string_view kDecidedHere[] = {"TERM", "COLORTERM", "TMUX"};
    const auto named = [&](std::string_view name) {
        for (const std::string& e : extra) {
            if (EntryName(e) == name) return true;
        }
        return false;
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = EntryName(*entry);
        if (std::find(std::begin(kDecidedHere), std::end(kDecidedHere), name) ==
                std::end(kDecidedHere) &&
            !named(name))
            result.emplace_back(*entry);
    }
    // An extra entry of just "TERM", without '=', counts as naming it: the variable is then left
    // unset, as the loop below skips such entries.
    if (!named("TERM")) result.emplace_back("TERM=xterm-256color");
    for (const std::string& e : extra) {
        if (e.find('=') != std::string::npos) result.push_back(e);
    }
    return result;
}

[[noreturn]] void RunLeader(int slave, int statusWrite, const std::string& program,
                            const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment,
                            const std::string& workingDirectory, bool ownSession) {
    // Makes a new session with the slave as its controlling terminal and standard streams; the job
    // control below depends on it.
    login_tty(slave);
    const rlimit noCore{0, 0};
    // Limits pass to the forked program, so a crash under test leaves no core file.
    setrlimit(RLIMIT_CORE, &noCore);
    // Calling tcsetpgrp from a background group raises SIGTTOU, which would stop the caller. It is
    // ignored before the fork so that both processes may make the call; the child restores the
    // default, since an ignored signal stays ignored across execve.
    signal(SIGTTOU, SIG_IGN);
    // A program in a session of its own is no job of ours: a hang-up is the leader's alone.
    if (ownSession) signal(SIGHUP, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        if (ownSession) {
            signal(SIGHUP, SIG_DFL);
            // The new session has no controlling terminal, though the program's standard streams
            // still lead to this one.
            setsid();
        } else {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
        }
        signal(SIGTTOU, SIG_DFL);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(125);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (!ownSession) {
        // Both processes set the group and the foreground, so whichever runs first, the program is
        // the foreground job before it starts and before its pid is reported.
        setpgid(job, job);
        tcsetpgrp(STDIN_FILENO, job);
    }
    // The pid must go first: Run reads exactly one pid, and after that each byte in the pipe is a
    // message.
    [[maybe_unused]] ssize_t ignored = write(statusWrite, &job, sizeof job);
    for (;;) {
        int status = 0;
        // WUNTRACED makes the wait return for a stop as well as for the end.
        if (waitpid(job, &status, WUNTRACED) < 0) _exit(126);
        if (WIFSTOPPED(status)) {
            ignored = write(statusWrite, &kStoppedMessage, 1);
            continue;
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        // The leader dies by the same signal, so that the test, which can wait only for the
        // leader, sees it in termSignal. An ignored or blocked signal would not end it, hence the
        // reset and the unblocking; the exit below is for a raise that returns.
        const int killer = WTERMSIG(status);
        signal(killer, SIG_DFL);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, killer);
        sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(killer);
        _exit(128 + killer);
    }
}

std::int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

PtySession::PtySession(int columns, int rows) : view(columns, rows) {}

PtySession::~PtySession() {
    // The program goes first, as it would outlive a killed leader. Once exited is set the leader
    // has been reaped, and the pids must not be used again.
    if (programPid_ > 0 && !exited) {
        kill(programPid_, SIGKILL);
        kill(programPid_, SIGCONT);
    }
    if (leaderPid_ > 0 && !exited) {
        kill(leaderPid_, SIGKILL);
        waitpid(leaderPid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (statusPipe_ >= 0) close(statusPipe_);
}

PtySession::Start PtySession::Run(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment,
                                  const std::string& workingDirectory) {
    program_ = program;
    if (access(program.c_str(), X_OK) != 0) return Start::NoProgram;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(view.columns);
    size.ws_row = static_cast<unsigned short>(view.rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return Start::NoPty;
    // Saved before the fork, while the program cannot have changed them; ExpectHandedBack compares
    // against these.
    tcgetattr(slave_, &startModes_);
    int status[2];
    // Close-on-exec keeps the pipe out of the program, while the leader, which never calls execve,
    // keeps its write end.
    if (pipe2(status, O_CLOEXEC) != 0) return Start::NoPty;
    const std::vector<std::string> env = BuildEnvironment(environment);
    leaderPid_ = fork();
    if (leaderPid_ < 0) return Start::NoPty;
    if (leaderPid_ == 0) {
        // HangUp takes effect only when the last copy of the master is closed, so the leader must
        // not keep one.
        close(master_);
        close(status[0]);
        RunLeader(slave_, status[1], program, arguments, env, workingDirectory, ownSession);
    }
    // With this copy left open, the read below would wait forever if the leader died before it
    // wrote the pid.
    close(status[1]);
    statusPipe_ = status[0];
    pid_t job = -1;
    if (read(statusPipe_, &job, sizeof job) != static_cast<ssize_t>(sizeof job))
        return Start::NoPty;
    programPid_ = job;
    // Only now, as the read of the pid had to wait. CheckLeader and ReadAvailable read until
    // nothing is left and would block otherwise.
    fcntl(statusPipe_, F_SETFL, O_NONBLOCK);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    return Start::Running;
}

void PtySession::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                // The terminal's input queue may be full because the program is itself blocked on
                // output; reading that output lets it go on and take more input.
                ReadAvailable(10);
                continue;
            }
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::HangUp() {
    // Closing the master hangs up the terminal, and the kernel sends SIGHUP. The -1 keeps the
    // destructor from closing it again.
    if (master_ >= 0) close(master_);
    master_ = -1;
}

bool PtySession::ReadAvailable(int timeoutMilliseconds) {
    pollfd descriptor{readingPaused_ ? -1 : master_, POLLIN, 0};
    if (poll(&descriptor, 1, timeoutMilliseconds) <= 0) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) return got == 0 || errno == EIO;
        output_.append(buffer, static_cast<std::size_t>(got));
        view.Feed({buffer, static_cast<std::size_t>(got)});
        std::string answers;
        answers.swap(view.answers);
        if (answersQueries) Send(answers);
    }
}

// Once no process holds the slave side, the master reads every byte still queued and then
// fails with EIO: the end of the program's output, with no quiet time to guess.
void PtySession::ReadToHangup(int timeoutMilliseconds) {
    // The session's own copy also counts as a holder and would keep the end from showing. SetModes
    // needs this descriptor, so call it earlier.
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
    if (master_ < 0 || readingPaused_) return; // hung up, or nothing is to be read
    const std::int64_t end = NowMilliseconds() + timeoutMilliseconds;
    while (!ReadAvailable(10) && NowMilliseconds() < end) {
    }
}

bool PtySession::PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds) {
    const std::int64_t end = NowMilliseconds() + timeoutMilliseconds;
    for (;;) {
        // Tested before the clock, so the condition is checked at least once, even with a timeout
        // of 0, and again after the last read.
        if (done()) return true;
        if (NowMilliseconds() >= end) return false;
        ReadAvailable(10);
    }
}

bool PtySession::WaitForText(int row, std::string_view text, int timeoutMilliseconds) {
    return PumpUntil([&] { return view.RowText(row).find(text) != std::string::npos; },
                     timeoutMilliseconds);
}

void PtySession::Settle(int quietMilliseconds) {
    for (;;) {
        const std::size_t before = output_.size();
        ReadAvailable(quietMilliseconds);
        // Any new output starts another quiet period; only a whole period without a byte ends the
        // wait.
        if (output_.size() == before) return;
    }
}

void PtySession::Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The view changes first, so that what the program redraws on SIGWINCH meets the new size.
    view.Resize(columns, rows);
    ioctl(master_, TIOCSWINSZ, &size); // the kernel sends SIGWINCH to the foreground job
}

void PtySession::Signal(int signal) {
    if (programPid_ > 0) kill(programPid_, signal); // never kill(-1) or our own group
}

bool PtySession::CheckLeader(int options) {
    if (exited) return true;
    char message = 0;
    // Stop messages are taken before the leader is checked, so a stop shortly before the end is
    // still noted.
    while (read(statusPipe_, &message, 1) == 1) {
        if (message == kStoppedMessage) stopped_ = true;
    }
    int status = 0;
    // With WNOHANG this gives 0 while the leader runs.
    if (waitpid(leaderPid_, &status, options) != leaderPid_) return false;
    exited = true;
    if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) termSignal = WTERMSIG(status);
    return true;
}

bool PtySession::WaitForExit(int timeoutMilliseconds) {
    const bool ended = PumpUntil([&] { return CheckLeader(WNOHANG); }, timeoutMilliseconds);
    if (ended) {
        ReadToHangup(timeoutMilliseconds);
    } else {
        // A program that still runs holds the slave, so no hang-up would come; wait for a quiet
        // spell instead.
        Settle(50);
    }
    return ended;
}

bool PtySession::WaitForStop(int timeoutMilliseconds) {
    // Forgets a stop noted earlier, which would end the wait at once; a message still unread in
    // the pipe does count.
    stopped_ = false;
    const bool stopped = PumpUntil(
        [&] {
            CheckLeader(WNOHANG);
            return stopped_;
        },
        timeoutMilliseconds);
    Settle(50);
    return stopped;
}

// On the master, tcgetattr reads the slave's modes; it still can once the slave is closed.
termios PtySession::Modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

// A keystroke with a character sends that byte. Character 0 marks an extended key, found by its
// scan code: 72 gives ESC [ A, the up arrow. A scan code outside the table adds nothing.
std::string TerminalBytes(const std::vector<Keystroke>& keys) {
    struct ExtendedKey {
        std::uint8_t scanCode;
        std::string_view bytes;
    };
    static constexpr ExtendedKey kExtended[] = {
        {72, "\x1b[A"}, {80, "\x1b[B"},  {77, "\x1b[C"},  {75, "\x1b[D"},  {71, "\x1b[H"},
        {79, "\x1b[F"}, {82, "\x1b[2~"}, {83, "\x1b[3~"}, {73, "\x1b[5~"}, {81, "\x1b[6~"},
    };
    std::string bytes;
    for (const Keystroke& key : keys) {
        if (key.character != 0) {
            bytes += static_cast<char>(key.character);
            continue;
        }
        for (const ExtendedKey& extended : kExtended) {
            if (extended.scanCode == key.scanCode) bytes += extended.bytes;
        }
    }
    return bytes;
}

void PtySession::SetModes(const termios& modes) {
    tcsetattr(slave_, TCSANOW, &modes);
}

bool SameModes(const termios& a, const termios& b) {
    // Compared field by field, since a memcmp of the whole structure would include padding.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

void ExpectHandedBack(const PtySession& session) {
    // These are EXPECT checks, so one run reports everything the program failed to restore. The
    // master must still be open for Modes to read.
    EXPECT_TRUE(SameModes(session.Modes(), session.StartModes()));
    EXPECT_FALSE(session.view.altScreen) << "still on the alternate screen";
    EXPECT_TRUE(session.view.cursorVisible) << "cursor left hidden";
    EXPECT_EQ(session.view.cursorShape, 1) << "cursor style not the default"; // DECSCUSR 0
    EXPECT_TRUE(session.view.cursorBlink) << "cursor style not the default";
    EXPECT_TRUE(session.view.autowrap) << "autowrap left off";
    EXPECT_FALSE(session.view.synchronizedUpdate) << "synchronized update left open";
}

} // namespace pc::test
