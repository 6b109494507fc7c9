// Raw mode, alternate screen, signals and restore for the controlling terminal.
//
// State is program-wide and plain (the fault handler reads it): the user's saved modes, our
// raw modes, the output descriptor and the extra enter/leave sequences. Output goes through a
// non-blocking descriptor of its own (the terminal opened again), so a terminal that stops
// reading never holds the program in write(): it waits in poll() for the terminal and the
// signal module's self-pipe together (signals.h). The module ends the run on an ending signal
// and calls RestoreTerminal (write(), poll(), fcntl() and tcsetattr() only) on every way out,
// from a fault's handler too; the stop, the continue and the size change are acted on here.
#include "tty.h"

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
#include "clocks.h"
#include "escapes.h"
#include "platform/dos_files.h"
#include "raw_modes.h"
#include "signals.h"
#include "terminfo.h"
#include "time_units.h"

namespace pc::tty {

namespace {

constexpr int kBlockingPollMilliseconds = 100;
// How long the restore may wait for a terminal that does not read before it gives up on the
// bytes (the modes are put back regardless).
constexpr std::int64_t kRestoreWriteNanoseconds = 250 * kNanosecondsPerMillisecond;

struct ExtraSequence {
    char bytes[kMaxExtraSequenceBytes] = {};
    std::size_t size = 0;
};

struct TtyState {
    bool open = false;
    termios userModes{};
    termios rawModes{};
    ExtraSequence enter{};
    ExtraSequence leave{};
    // What is entered and restored: the alternate screen, the cursor's style, the end of a
    // synchronized update. All of them unless the host says otherwise (UseAbilities).
    TerminalAbilities abilities = kFullAbilities;
    unsigned deferredEvents = 0; // seen while writing, handed out by the next Service()
    bool inputReady = false;     // poll() reported input: a read of 0 bytes is then the end
};

TtyState state;
// Read by the signal handlers; set while the terminal is in our modes.
volatile std::sig_atomic_t terminalTaken = 0;
// The non-blocking descriptor all output goes through while the terminal is open.
volatile std::sig_atomic_t outputDescriptor = STDOUT_FILENO;
// Standard output's own file status flags, when O_NONBLOCK had to be set on them (the
// terminal could not be opened again); put back on restore. -1: untouched.
volatile std::sig_atomic_t sharedOutputFlags = -1;

// write() until done, failed or out of time (deadline in CLOCK_MONOTONIC nanoseconds, -1:
// none); usable from signal context. Returns false when not all bytes went out.
bool WriteAllRaw(int descriptor, const char* bytes, std::size_t size, std::int64_t deadline) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written >= 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return false;
        int waitMilliseconds = kBlockingPollMilliseconds;
        if (deadline >= 0) {
            const std::int64_t left = deadline - MonotonicNanoseconds();
            if (left <= 0) return false;
            waitMilliseconds = static_cast<int>(left / kNanosecondsPerMillisecond) + 1;
        }
        pollfd out{descriptor, POLLOUT, 0};
        ::poll(&out, 1, waitMilliseconds);
    }
    return true;
}

// Appends to a fixed buffer with memcpy only, so the crash handler may use it.
void AppendRaw(char* buffer, std::size_t& used, std::size_t capacity, const char* bytes,
               std::size_t size) {
    if (size > capacity - used) size = capacity - used;
    std::memcpy(buffer + used, bytes, size);
    used += size;
}

// Async-signal-safe, bounded in time, and safe to enter again from a signal that arrives
// while it runs: the flag drops only once everything is back, so a nested call does it all
// once more. CAN first ends any sequence a cut frame left open.
void RestoreTerminal() {
    if (!terminalTaken) return;
    const TerminalAbilities& abilities = state.abilities;
    const std::string_view parts[] = {
        abilities.synchronizedUpdates ? escapes::kEndSynchronizedUpdate : std::string_view{},
        escapes::kResetAttributes, escapes::kShowCursor,
        abilities.cursorShapes ? escapes::kDefaultCursorStyle : std::string_view{},
        abilities.alternateScreen ? escapes::kLeaveAlternateScreen : std::string_view{}};
    char bytes[kMaxExtraSequenceBytes + 96];
    std::size_t used = 0;
    AppendRaw(bytes, used, sizeof bytes, escapes::kCancelSequence.data(),
              escapes::kCancelSequence.size());
    AppendRaw(bytes, used, sizeof bytes, state.leave.bytes, state.leave.size);
    for (const std::string_view part : parts) {
        if (!part.empty()) AppendRaw(bytes, used, sizeof bytes, part.data(), part.size());
    }
    WriteAllRaw(outputDescriptor, bytes, used, MonotonicNanoseconds() + kRestoreWriteNanoseconds);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &state.userModes);
    if (sharedOutputFlags >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, sharedOutputFlags);
    terminalTaken = 0;
}

bool TakeTerminal() {
    if (sharedOutputFlags >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, sharedOutputFlags | O_NONBLOCK);
    terminalTaken = 1; // before the modes change, so that a crash in between restores them
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &state.rawModes) != 0) {
        const int error = errno; // the modes stayed as they were
        terminalTaken = 0;
        if (sharedOutputFlags >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, sharedOutputFlags);
        errno = error;
        return false;
    }
    const std::int64_t deadline = MonotonicNanoseconds() + kRestoreWriteNanoseconds;
    if (state.abilities.alternateScreen)
        WriteAllRaw(outputDescriptor, escapes::kEnterAlternateScreen.data(),
                    escapes::kEnterAlternateScreen.size(), deadline);
    WriteAllRaw(outputDescriptor, state.enter.bytes, state.enter.size, deadline);
    return true;
}

// Reads return at once with what has arrived; waiting is poll()'s job.
termios MakeRawModes(const termios& user) {
    return RawModes(user, 0);
}

// A hang-up ends the run as SIGHUP does; a signal ends it by that signal. Both through the
// signal module: restore, open files abandoned, the signal again with its default action.
[[noreturn]] void EndBySignal(int signal) {
    signals::EndBySignal(signal);
}

// SIGTSTP sent by kill: give the terminal back, stop for real, take it again on continue.
void StopForTstp() {
    RestoreTerminal();
    signals::StopHere();
    TakeTerminal();
}

// The signal module's bits as the tty's events.
unsigned ActOnSignals(unsigned bits) {
    unsigned events = 0;
    if ((bits & signals::kSignalResize) != 0) events |= kEventResize;
    if ((bits & signals::kSignalStop) != 0) {
        StopForTstp();
        events |= kEventResume | kEventResize;
    } else if ((bits & signals::kSignalContinue) != 0) {
        // After a SIGSTOP the shell may have put its own modes back.
        if (terminalTaken) {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &state.rawModes);
        } else {
            TakeTerminal();
        }
        events |= kEventResume | kEventResize;
    }
    if ((bits & signals::kWaitTimedOut) != 0) events |= kEventTimeout;
    return events;
}

// End of input, a hang-up on the descriptors, or EIO: the terminal is gone.
[[noreturn]] void EndByHangUp() {
    EndBySignal(SIGHUP);
}

// The terminal opened once more, non-blocking, so that its flags are ours alone. Where that
// is refused, standard output itself becomes non-blocking until the restore.
void OpenOutput() {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", STDOUT_FILENO);
    const int descriptor = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 && ::isatty(descriptor)) {
        outputDescriptor = descriptor;
        return;
    }
    if (descriptor >= 0) ::close(descriptor);
    outputDescriptor = STDOUT_FILENO;
    sharedOutputFlags = ::fcntl(STDOUT_FILENO, F_GETFL);
}

void CloseOutput() {
    if (outputDescriptor != STDOUT_FILENO) ::close(outputDescriptor);
    outputDescriptor = STDOUT_FILENO;
    sharedOutputFlags = -1;
}

bool StoreSequence(ExtraSequence& target, std::string_view bytes) {
    if (bytes.size() > kMaxExtraSequenceBytes) return false;
    std::memcpy(target.bytes, bytes.data(), bytes.size());
    target.size = bytes.size();
    return true;
}

unsigned DrainSignals() {
    return ActOnSignals(signals::Take());
}

bool HungUp(short revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Waits by the signal module's rule; returns the events seen, kEventTimeout when the time
// ran out.
unsigned PollOnce(std::int64_t timeoutNanoseconds, bool watchInput, bool watchOutput) {
    // Unwatched, the terminal's descriptors still report a hang-up (no events asked).
    const auto input = static_cast<short>(watchInput ? POLLIN : 0);
    const auto output = static_cast<short>(watchOutput ? POLLOUT : 0);
    pollfd descriptors[2] = {{STDIN_FILENO, input, 0},
                             {static_cast<int>(outputDescriptor), output, 0}};
    state.inputReady = false;
    unsigned events = ActOnSignals(signals::Wait(descriptors, 2, timeoutNanoseconds));
    // A hang-up also reports input (reads then give 0 bytes): test it first.
    if (HungUp(descriptors[0].revents) || HungUp(descriptors[1].revents)) EndByHangUp();
    if (descriptors[0].revents & POLLIN) {
        events |= kEventInput;
        state.inputReady = true;
    }
    if (descriptors[1].revents & POLLOUT) events |= kEventOutput;
    return events;
}

// One write() of what the terminal takes now: the byte count (0 when it takes nothing yet),
// or -1 on an error that is not a hang-up. A hang-up ends the run.
ssize_t WriteOnce(std::string_view bytes) {
    for (;;) {
        const ssize_t written = ::write(outputDescriptor, bytes.data(), bytes.size());
        if (written >= 0) return written;
        if (errno == EINTR) {
            state.deferredEvents |= DrainSignals();
            continue;
        }
        if (errno == EAGAIN) return 0;
        if (signals::IsHangUpError(errno)) EndByHangUp();
        return -1;
    }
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
    const char* term = std::getenv("TERM");
    if (!TerminalPlacesCursor(term)) {
        error = "this terminal cannot place the cursor (TERM=" + std::string(term) + ")";
        return false;
    }
    if (::tcgetattr(STDIN_FILENO, &state.userModes) != 0) {
        error = "cannot read the terminal modes: ";
        error += std::strerror(errno);
        return false;
    }
    state.rawModes = MakeRawModes(state.userModes);
    signals::User user;
    user.restore = RestoreTerminal;
    user.jobControl = true;
    if (!signals::Install(user, error)) return false;
    OpenOutput();
    if (!TakeTerminal()) {
        error = "cannot set the terminal modes: ";
        error += std::strerror(errno);
        signals::Remove();
        CloseOutput();
        return false;
    }
    state.open = true;
    return true;
}

bool IsOpen() {
    return state.open;
}

void Close() {
    if (!state.open) return;
    RestoreTerminal();
    signals::Remove();
    CloseOutput();
    state.open = false;
}

void UseAbilities(const TerminalAbilities& abilities) {
    state.abilities = abilities;
}

const TerminalAbilities& Abilities() {
    return state.abilities;
}

bool SetEnterSequence(std::string_view bytes) {
    return StoreSequence(state.enter, bytes);
}
bool SetLeaveSequence(std::string_view bytes) {
    return StoreSequence(state.leave, bytes);
}

bool Write(std::string_view bytes) {
    if (!state.open) return WriteAllRaw(STDOUT_FILENO, bytes.data(), bytes.size(), -1);
    while (!bytes.empty()) {
        const ssize_t written = WriteOnce(bytes);
        if (written < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        // The terminal takes nothing now: wait for it and for signals together.
        if (written == 0)
            state.deferredEvents |= PollOnce(kWaitForever, false, true) & ~kEventOutput;
    }
    return true;
}

std::size_t WriteSome(std::string_view bytes) {
    if (!state.open || bytes.empty()) return 0;
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t written = WriteOnce(bytes.substr(total));
        if (written <= 0) break;
        total += static_cast<std::size_t>(written);
    }
    return total;
}

std::size_t Read(std::uint8_t* buffer, std::size_t capacity) {
    if (capacity == 0) return 0;
    const bool inputReady = state.inputReady;
    state.inputReady = false;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, capacity);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got == 0) {
            if (state.open && inputReady) EndByHangUp(); // poll said input: this is the end
            return 0;
        }
        if (errno == EINTR) continue;
        if (state.open && errno == EIO) EndByHangUp();
        return 0;
    }
}

unsigned Service() {
    if (!state.open) return 0;
    const unsigned events = state.deferredEvents | DrainSignals();
    state.deferredEvents = 0;
    return events;
}

unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput, bool watchOutput) {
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
        timeoutNanoseconds >= 0 ? MonotonicNanoseconds() + timeoutNanoseconds : -1;
    for (;;) {
        const std::int64_t left = signals::TimeUntil(deadline, MonotonicNanoseconds());
        const unsigned events = PollOnce(left, watchInput, watchOutput);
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
