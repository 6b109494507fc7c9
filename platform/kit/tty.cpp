// Raw mode, alternate screen, signals and restore for the controlling terminal.
//
// State is program-wide and plain (the crash handler reads it): the user's saved modes, our
// raw modes, the self-pipe and the extra enter/leave sequences. Signal handlers write the
// signal number into the self-pipe; Service() drains it and acts. The crash handler is the
// one place that restores from signal context, with write() and tcsetattr() only.
#include "tty.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "byte_buffer.h"
#include "escapes.h"
#include "platform/dos_files.h"
#include "retrace_clock.h"

// Present only when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace pc::tty {

namespace {

constexpr int kPipeSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kKillExitBase = 128;

struct ExtraSequence {
    char bytes[kMaxExtraSequenceBytes] = {};
    std::size_t size = 0;
};

struct SavedAction {
    int signal = 0;
    struct sigaction action {};
};

constexpr std::size_t kHandledSignalCount = std::size(kPipeSignals) + std::size(kCrashSignals);

struct TtyState {
    bool open = false;
    bool atExitRegistered = false;
    termios userModes{};
    termios rawModes{};
    int pipeRead = -1;
    int pipeWrite = -1;
    ExtraSequence enter{};
    ExtraSequence leave{};
    SavedAction previous[kHandledSignalCount]{};
    unsigned deferredEvents = 0; // seen while writing, handed out by the next Service()
};

TtyState state;
// Read by the signal handlers; set while the terminal is in our modes.
volatile std::sig_atomic_t terminalTaken = 0;
volatile std::sig_atomic_t pipeWriteDescriptor = -1;

// write() until done or failed; usable from signal context.
bool WriteAllRaw(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{descriptor, POLLOUT, 0};
                ::poll(&out, 1, 100);
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteView(std::string_view bytes) {
    return WriteAllRaw(STDOUT_FILENO, bytes.data(), bytes.size());
}

// Appends to a fixed buffer with memcpy only, so the crash handler may use it.
void AppendRaw(char* buffer, std::size_t& used, std::size_t capacity, const char* bytes,
               std::size_t size) {
    if (size > capacity - used) size = capacity - used;
    std::memcpy(buffer + used, bytes, size);
    used += size;
}

// Async-signal-safe: memcpy, one write() and tcsetattr(). CAN first ends any sequence a cut
// frame left open.
void RestoreTerminal() {
    if (!terminalTaken) return;
    terminalTaken = 0;
    constexpr std::string_view kParts[] = {escapes::kResetAttributes, escapes::kShowCursor,
                                           escapes::kDefaultCursorStyle,
                                           escapes::kLeaveAlternateScreen};
    char bytes[kMaxExtraSequenceBytes + 64];
    std::size_t used = 0;
    AppendRaw(bytes, used, sizeof bytes, escapes::kCancelSequence.data(),
              escapes::kCancelSequence.size());
    AppendRaw(bytes, used, sizeof bytes, state.leave.bytes, state.leave.size);
    for (const std::string_view part : kParts) {
        AppendRaw(bytes, used, sizeof bytes, part.data(), part.size());
    }
    WriteAllRaw(STDOUT_FILENO, bytes, used);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &state.userModes);
}

bool TakeTerminal() {
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &state.rawModes) != 0) return false;
    terminalTaken = 1;
    WriteView(escapes::kEnterAlternateScreen);
    WriteAllRaw(STDOUT_FILENO, state.enter.bytes, state.enter.size);
    return true;
}

termios MakeRawModes(const termios& user) {
    termios raw = user;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Reads return at once with what has arrived; waiting is poll()'s job.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void PipeSignalHandler(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (pipeWriteDescriptor >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(pipeWriteDescriptor, &byte, 1);
    }
    errno = savedErrno;
}

// The handler runs with SA_RESETHAND, so the re-raised signal takes its default action
// (core dump) once the handler returns.
void CrashSignalHandler(int signal) {
    RestoreTerminal();
    AbandonOpenFiles();
    ::raise(signal);
}

void Install(int signal, void (*handler)(int), int flags, SavedAction& saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    saved.signal = signal;
    ::sigaction(signal, &action, &saved.action);
}

void InstallHandlers() {
    std::size_t slot = 0;
    for (const int signal : kPipeSignals) {
        Install(signal, PipeSignalHandler, SA_RESTART, state.previous[slot++]);
    }
    for (const int signal : kCrashSignals) {
        Install(signal, CrashSignalHandler, static_cast<int>(SA_RESETHAND), state.previous[slot++]);
    }
}

void RemoveHandlers() {
    for (SavedAction& saved : state.previous) {
        if (saved.signal != 0) ::sigaction(saved.signal, &saved.action, nullptr);
        saved.signal = 0;
    }
}

void SetHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

[[noreturn]] void EndByKill(int signal) {
    RestoreTerminal();
    AbandonOpenFiles();
    ::_exit(kKillExitBase + signal);
}

// SIGTSTP sent by kill: give the terminal back, stop for real, take it again on continue.
void StopForTstp() {
    RestoreTerminal();
    SetHandler(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    SetHandler(SIGTSTP, PipeSignalHandler);
    TakeTerminal();
}

unsigned ActOnSignal(int signal) {
    switch (signal) {
    case SIGWINCH:
        return kEventResize;
    case SIGTSTP:
        StopForTstp();
        return kEventResume | kEventResize;
    case SIGCONT:
        // After a SIGSTOP the shell may have put its own modes back.
        if (terminalTaken) {
            ::tcsetattr(STDIN_FILENO, TCSADRAIN, &state.rawModes);
        } else {
            TakeTerminal();
        }
        return kEventResume | kEventResize;
    case SIGTERM:
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
        EndByKill(signal);
    default:
        return 0;
    }
}

void CloseAtExit() {
    Close();
}

// A sanitizer's error report ends the process with _exit(), past atexit: it calls this first.
void RestoreAtSanitizerDeath() {
    RestoreTerminal();
}

bool OpenPipe(std::string& error) {
    int descriptors[2] = {-1, -1};
    if (::pipe2(descriptors, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "cannot create the signal pipe: ";
        error += std::strerror(errno);
        return false;
    }
    state.pipeRead = descriptors[0];
    state.pipeWrite = descriptors[1];
    pipeWriteDescriptor = descriptors[1];
    return true;
}

void ClosePipe() {
    pipeWriteDescriptor = -1;
    if (state.pipeRead >= 0) ::close(state.pipeRead);
    if (state.pipeWrite >= 0) ::close(state.pipeWrite);
    state.pipeRead = -1;
    state.pipeWrite = -1;
}

bool StoreSequence(ExtraSequence& target, std::string_view bytes) {
    if (bytes.size() > kMaxExtraSequenceBytes) return false;
    std::memcpy(target.bytes, bytes.data(), bytes.size());
    target.size = bytes.size();
    return true;
}

unsigned DrainSignals() {
    unsigned events = 0;
    unsigned char signals[64];
    for (;;) {
        const ssize_t got = ::read(state.pipeRead, signals, sizeof signals);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) events |= ActOnSignal(signals[i]);
    }
    return events;
}

// Polls once; returns the events seen, kEventTimeout when the time ran out.
unsigned PollOnce(std::int64_t timeoutNanoseconds, bool watchInput) {
    // A negative descriptor is skipped by poll().
    pollfd descriptors[2] = {{watchInput ? STDIN_FILENO : -1, POLLIN, 0},
                             {state.pipeRead, POLLIN, 0}};
    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (timeoutNanoseconds >= 0) {
        timeout.tv_sec = static_cast<time_t>(timeoutNanoseconds / kNanosecondsPerSecond);
        timeout.tv_nsec = static_cast<long>(timeoutNanoseconds % kNanosecondsPerSecond);
        timeoutPointer = &timeout;
    }
    const int ready = ::ppoll(descriptors, 2, timeoutPointer, nullptr);
    if (ready < 0) return errno == EINTR ? Service() : 0;
    if (ready == 0) return kEventTimeout;
    unsigned events = 0;
    if (descriptors[1].revents & POLLIN) events |= Service();
    if (descriptors[0].revents & POLLIN) {
        events |= kEventInput;
    } else if (descriptors[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        EndByKill(SIGHUP);
    }
    return events;
}

} // namespace

bool Open(std::string& error) {
    if (state.open) return true;
    if (!::isatty(STDIN_FILENO)) {
        error = "standard input is not a terminal";
        return false;
    }
    if (!::isatty(STDOUT_FILENO)) {
        error = "standard output is not a terminal";
        return false;
    }
    if (::tcgetattr(STDIN_FILENO, &state.userModes) != 0) {
        error = "cannot read the terminal modes: ";
        error += std::strerror(errno);
        return false;
    }
    state.rawModes = MakeRawModes(state.userModes);
    if (!OpenPipe(error)) return false;
    InstallHandlers();
    if (!TakeTerminal()) {
        error = "cannot set the terminal modes: ";
        error += std::strerror(errno);
        RemoveHandlers();
        ClosePipe();
        return false;
    }
    state.open = true;
    if (!state.atExitRegistered) {
        std::atexit(CloseAtExit);
        if (__sanitizer_set_death_callback != nullptr) {
            __sanitizer_set_death_callback(RestoreAtSanitizerDeath);
        }
        state.atExitRegistered = true;
    }
    return true;
}

bool IsOpen() {
    return state.open;
}

void Close() {
    if (!state.open) return;
    RestoreTerminal();
    RemoveHandlers();
    ClosePipe();
    state.open = false;
}

bool SetEnterSequence(std::string_view bytes) {
    return StoreSequence(state.enter, bytes);
}
bool SetLeaveSequence(std::string_view bytes) {
    return StoreSequence(state.leave, bytes);
}

bool Write(std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, next, left);
        if (written >= 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR) {
            if (state.open) state.deferredEvents |= DrainSignals();
        } else if (errno == EAGAIN) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else {
            if (state.open && (errno == EIO || errno == EPIPE)) EndByKill(SIGHUP);
            return false;
        }
    }
    return true;
}

std::size_t Read(std::uint8_t* buffer, std::size_t capacity) {
    if (capacity == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, capacity);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        if (state.open && errno == EIO) EndByKill(SIGHUP);
        return 0;
    }
}

unsigned Service() {
    if (!state.open) return 0;
    const unsigned events = state.deferredEvents | DrainSignals();
    state.deferredEvents = 0;
    return events;
}

unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput) {
    if (!state.open) {
        // No terminal to wait on: just let the time pass, so callers never spin.
        if (timeoutNanoseconds > 0) {
            const timespec pause{static_cast<time_t>(timeoutNanoseconds / kNanosecondsPerSecond),
                                 static_cast<long>(timeoutNanoseconds % kNanosecondsPerSecond)};
            ::nanosleep(&pause, nullptr);
        }
        return kEventTimeout;
    }
    const unsigned pending = Service();
    if (pending != 0) return pending;
    const std::int64_t deadline =
        timeoutNanoseconds >= 0 ? MonotonicNanoseconds() + timeoutNanoseconds : 0;
    for (;;) {
        std::int64_t left = kWaitForever;
        if (timeoutNanoseconds >= 0)
            left = deadline > MonotonicNanoseconds() ? deadline - MonotonicNanoseconds() : 0;
        const unsigned events = PollOnce(left, watchInput);
        if (events != 0) return events;
    }
}

WindowExtent WindowSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row};
}

void ShowSizeNotice(int neededColumns, int neededRows) {
    const WindowExtent now = WindowSize();
    char lines[2][96];
    const int lengths[2] = {
        std::snprintf(lines[0], sizeof lines[0], "This screen needs %d x %d characters.",
                      neededColumns, neededRows),
        std::snprintf(lines[1], sizeof lines[1], "Make the window larger (now %d x %d).",
                      now.columns, now.rows)};
    ByteBuffer<512> out;
    out.Append(escapes::kResetAttributes);
    out.Append(escapes::kHideCursor);
    out.Append(escapes::kClearScreen);
    const int top = now.rows > 2 ? (now.rows - 2) / 2 : 0;
    for (int i = 0; i < 2; ++i) {
        const int shown = now.columns > 0 && lengths[i] > now.columns ? now.columns : lengths[i];
        const int left = now.columns > shown ? (now.columns - shown) / 2 : 0;
        out.AppendCursorPosition(left + 1, top + i + 1);
        out.Append(std::string_view(lines[i], static_cast<std::size_t>(shown)));
    }
    Write(out.View());
}

} // namespace pc::tty
