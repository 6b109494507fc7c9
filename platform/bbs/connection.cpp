// The connection's descriptors and the saved tty modes, held program-wide (the signal module
// calls RestoreModes from a fault's handler). Signals, the self-pipe and the wait are the
// kit's signal module; what is here is the caller's side: raw mode where the input is a tty,
// and hang-ups told apart from quiet.
#include "connection.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/kit/raw_modes.h"
#include "platform/kit/signals.h"

namespace pc::bbs {

namespace {

struct ConnectionState {
    bool open = false;
    int input = -1;
    int output = -1;
    bool tty = false;
    bool socketOutput = false; // sent to with MSG_DONTWAIT, so a write never blocks
    termios userModes{};
    bool hungUp = false;
    // The longest a write waits for the caller to take a byte (kWaitForever: no limit), and
    // whether that time ran out: a caller who stopped reading counts as hung up.
    std::int64_t writeDeadlineNanoseconds = kWaitForever;
    bool stoppedReading = false;
};

ConnectionState state;
volatile std::sig_atomic_t modesTaken = 0;

// Async-signal-safe; TCSANOW, since a caller who reads nothing would hold TCSADRAIN forever.
void RestoreModes() {
    if (!modesTaken) return;
    modesTaken = 0;
    ::tcsetattr(state.input, TCSANOW, &state.userModes);
}

bool IsOpenDescriptor(int descriptor) {
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

bool IsSocket(int descriptor) {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0;
}

bool HungUpEvents(short revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A blocking descriptor (a pty or a pipe) that polls writable takes at least this much
// without blocking, so that the write deadline holds there too.
constexpr std::size_t kBlockingWriteBytes = 512;

// Until the connection takes output again or the write deadline passes, acting on signals
// meanwhile. False when the output cannot go on (hang-up or deadline).
bool WaitForOutput() {
    pollfd out{state.output, POLLOUT, 0};
    const unsigned bits = signals::Wait(&out, 1, state.writeDeadlineNanoseconds);
    if (HungUpEvents(out.revents)) state.hungUp = true;
    if ((bits & signals::kWaitTimedOut) != 0) {
        state.stoppedReading = true;
        state.hungUp = true;
    }
    return !state.hungUp;
}

// One write of what the connection takes: the byte count, or -1 with errno (EAGAIN when a
// blocking descriptor is not writable).
ssize_t WriteOnce(const char* bytes, std::size_t size) {
    if (state.socketOutput) return ::send(state.output, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    pollfd out{state.output, POLLOUT, 0};
    if (::poll(&out, 1, 0) == 0) {
        errno = EAGAIN;
        return -1;
    }
    return ::write(state.output, bytes, std::min(size, kBlockingWriteBytes));
}

} // namespace

bool OpenConnection(int input, int output, LastWords lastWords, void* context, std::string& error) {
    if (state.open) return true;
    if (!IsOpenDescriptor(input) || !IsOpenDescriptor(output)) {
        error = "the connection's descriptor is not open";
        return false;
    }
    state = ConnectionState{};
    state.input = input;
    state.output = output;
    state.socketOutput = IsSocket(output);
    signals::User user;
    user.restore = RestoreModes;
    user.lastWords = lastWords;
    user.context = context;
    if (!signals::Install(user, error)) return false;
    state.tty = ::isatty(input) == 1 && ::tcgetattr(input, &state.userModes) == 0;
    if (state.tty) {
        // poll() waits; a read after it returns at least one byte, and 0 only at the end.
        const termios raw = RawModes(state.userModes, 1);
        modesTaken = 1; // before the modes change, so that a fault in between restores them
        if (::tcsetattr(input, TCSANOW, &raw) != 0) modesTaken = 0;
    }
    state.open = true;
    return true;
}

void CloseConnection() {
    if (!state.open) return;
    RestoreModes();
    signals::Remove();
    state.open = false;
}

unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput) {
    signals::Take();
    if (state.hungUp) return kEventHangUp;
    // Not watched, the input is left out (fd -1): what is still there is read first, and its
    // end is the hang-up.
    pollfd in{watchInput ? state.input : -1, POLLIN, 0};
    const unsigned bits = signals::Wait(&in, 1, timeoutNanoseconds);
    if ((in.revents & POLLIN) != 0) return kEventInput;
    if (HungUpEvents(in.revents)) {
        state.hungUp = true;
        return kEventHangUp;
    }
    return (bits & signals::kWaitTimedOut) != 0 ? kEventTimeout : 0;
}

std::size_t Read(std::uint8_t* buffer, std::size_t capacity) {
    if (capacity == 0 || state.hungUp) return 0;
    for (;;) {
        const ssize_t got = ::read(state.input, buffer, capacity);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0 && errno == EINTR) {
            signals::Take();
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
        const ssize_t written = WriteOnce(next, left);
        if (written >= 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
            // A blocking write that a signal cut short returns what it wrote.
            if (left > 0) signals::Take();
        } else if (errno == EINTR) {
            signals::Take();
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitForOutput()) break;
        } else {
            state.hungUp = true; // EPIPE, ECONNRESET, EIO (signals::IsHangUpError), or worse
        }
    }
    return !state.hungUp;
}

void SetWriteDeadline(std::int64_t nanoseconds) {
    state.writeDeadlineNanoseconds = nanoseconds > 0 ? nanoseconds : kWaitForever;
}

bool HungUp() {
    return state.hungUp;
}

bool StoppedReading() {
    return state.stoppedReading;
}

bool InputIsTty() {
    return state.tty;
}

} // namespace pc::bbs
