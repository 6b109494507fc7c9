// The connection's descriptors, the self-pipe of the ending signals and the saved tty modes,
// held program-wide (the fault handler reads them).
#include "connection.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/kit/clocks.h"
#include "platform/kit/raw_modes.h"

namespace pc::bbs {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct ConnectionState {
    bool open = false;
    int input = -1;
    int output = -1;
    bool tty = false;
    termios userModes{};
    int pipeRead = -1;
    int pipeWrite = -1;
    bool hungUp = false;
    int endSignal = 0;
};

ConnectionState state;
volatile std::sig_atomic_t pipeWriteDescriptor = -1;
volatile std::sig_atomic_t modesTaken = 0;

void RestoreModes() {
    if (!modesTaken) return;
    modesTaken = 0;
    ::tcsetattr(state.input, TCSADRAIN, &state.userModes);
}

void EndingSignalHandler(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (pipeWriteDescriptor >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(pipeWriteDescriptor, &byte, 1);
    }
    errno = savedErrno;
}

// Runs with SA_RESETHAND: the re-raised signal takes its default action.
void FaultSignalHandler(int signal) {
    RestoreModes();
    AbandonOpenFiles();
    ::raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

void SetDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

bool IsOpenDescriptor(int descriptor) {
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

bool DrainSignals() {
    unsigned char signals[16];
    for (;;) {
        const ssize_t got = ::read(state.pipeRead, signals, sizeof signals);
        if (got <= 0) break;
        if (state.endSignal == 0) state.endSignal = signals[0];
    }
    return state.endSignal != 0;
}

timespec ToTimespec(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
            static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
}

} // namespace

bool OpenConnection(int input, int output, std::string& error) {
    if (state.open) return true;
    if (!IsOpenDescriptor(input) || !IsOpenDescriptor(output)) {
        error = "the connection's descriptor is not open";
        return false;
    }
    int descriptors[2] = {-1, -1};
    if (::pipe2(descriptors, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "cannot create the signal pipe: ";
        error += std::strerror(errno);
        return false;
    }
    state = ConnectionState{};
    state.input = input;
    state.output = output;
    state.pipeRead = descriptors[0];
    state.pipeWrite = descriptors[1];
    pipeWriteDescriptor = descriptors[1];
    for (const int signal : kEndingSignals) Install(signal, EndingSignalHandler, 0);
    for (const int signal : kFaultSignals)
        Install(signal, FaultSignalHandler, static_cast<int>(SA_RESETHAND));
    ::signal(SIGPIPE, SIG_IGN);
    state.tty = ::isatty(input) == 1 && ::tcgetattr(input, &state.userModes) == 0;
    if (state.tty) {
        // poll() waits; a read after it returns at least one byte, and 0 only at the end.
        const termios raw = RawModes(state.userModes, 1);
        if (::tcsetattr(input, TCSADRAIN, &raw) == 0) modesTaken = 1;
    }
    state.open = true;
    return true;
}

void CloseConnection() {
    if (!state.open) return;
    RestoreModes();
    for (const int signal : kEndingSignals) SetDefault(signal);
    for (const int signal : kFaultSignals) SetDefault(signal);
    pipeWriteDescriptor = -1;
    ::close(state.pipeRead);
    ::close(state.pipeWrite);
    state.open = false;
}

unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput) {
    if (DrainSignals()) return kEventEnd;
    if (state.hungUp) return kEventHangUp;
    const std::int64_t deadline =
        timeoutNanoseconds >= 0 ? MonotonicNanoseconds() + timeoutNanoseconds : 0;
    for (;;) {
        pollfd descriptors[2] = {{watchInput ? state.input : -1, POLLIN, 0},
                                 {state.pipeRead, POLLIN, 0}};
        timespec timeout{};
        timespec* timeoutPointer = nullptr;
        if (timeoutNanoseconds >= 0) {
            const std::int64_t left = deadline - MonotonicNanoseconds();
            timeout = ToTimespec(left > 0 ? left : 0);
            timeoutPointer = &timeout;
        }
        const int ready = ::ppoll(descriptors, 2, timeoutPointer, nullptr);
        if (ready < 0 && errno != EINTR) {
            state.hungUp = true;
            return kEventHangUp;
        }
        if (DrainSignals()) return kEventEnd;
        if (ready == 0) return kEventTimeout;
        if (ready < 0) continue;
        // Input that is still there is read first; its end is the hang-up.
        if ((descriptors[0].revents & POLLIN) != 0) return kEventInput;
        if ((descriptors[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            state.hungUp = true;
            return kEventHangUp;
        }
    }
}

std::size_t Read(std::uint8_t* buffer, std::size_t capacity) {
    if (capacity == 0 || state.hungUp) return 0;
    for (;;) {
        const ssize_t got = ::read(state.input, buffer, capacity);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0 && errno == EINTR) {
            if (DrainSignals()) return 0;
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        state.hungUp = true; // the end of input, or a read error
        return 0;
    }
}

bool Write(std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && !state.hungUp) {
        const ssize_t written = ::write(state.output, next, left);
        if (written >= 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR) {
            if (DrainSignals()) return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd out{state.output, POLLOUT, 0};
            pollfd descriptors[2] = {out, {state.pipeRead, POLLIN, 0}};
            ::poll(descriptors, 2, -1);
            if (DrainSignals()) return false;
        } else {
            state.hungUp = true; // EPIPE, ECONNRESET, EIO: nobody reads any more
            return false;
        }
    }
    return !state.hungUp;
}

bool HungUp() {
    return state.hungUp;
}

int EndSignal() {
    return state.endSignal;
}

bool InputIsTty() {
    return state.tty;
}

} // namespace pc::bbs
