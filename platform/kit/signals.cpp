// The signal module: the lists, the handlers, the self-pipe and the one way to end.
//
// State is program-wide and plain, since the handlers read it: the user's hooks, the pipe and
// the actions the handlers replaced. The fault handler is the one place that restores from
// signal context; everything else happens in Take(), in the program's own flow.
#include "signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "clocks.h"
#include "platform/dos_files.h"
#include "time_units.h"

// Present only when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace pc::signals {

namespace {

// Acted on in the program's flow, for a user with job control.
constexpr int kJobControlSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Signals whose default action ends the process (the real-time ones are added by number).
constexpr int kEndingSignals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                                  SIGXFSZ,   SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT};
// Faults and their kind: restored from the handler itself, then re-raised.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalSlots = 65; // signal numbers 1-64, the real-time ones included
constexpr int kKillExitBase = 128;
constexpr int kPipeReadBytes = 64;

struct SavedAction {
    bool saved = false;
    struct sigaction action {};
};

struct SignalState {
    bool installed = false;
    bool atExitRegistered = false;
    bool ending = false; // last words are said once, even when a signal comes during them
    User user{};
    int pipeRead = -1;
    int pipeWrite = -1;
    SavedAction previous[kSignalSlots]{};
};

SignalState state;
// Read by the handlers.
volatile std::sig_atomic_t pipeWriteDescriptor = -1;
void (*volatile restoreHook)() = nullptr;

void RunRestore() {
    void (*const restore)() = restoreHook;
    if (restore != nullptr) restore();
}

void PipeSignalHandler(int signal, siginfo_t* info, void*) {
    // SIGPIPE and SIGXFSZ for a write of our own: the write reports it.
    const bool ownWrite = (signal == SIGPIPE || signal == SIGXFSZ) &&
                          (info->si_code > 0 || info->si_pid == ::getpid());
    if (ownWrite || pipeWriteDescriptor < 0) return;
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(pipeWriteDescriptor, &byte, 1);
    errno = savedErrno;
}

// Runs with SA_RESETHAND, so the re-raised signal takes its default action (core dump) once
// the handler returns.
void FaultSignalHandler(int signal) {
    RunRestore();
    AbandonOpenFiles();
    ::raise(signal);
}

void Install(int signal, struct sigaction& action) {
    if (signal <= 0 || signal >= kSignalSlots) return;
    sigemptyset(&action.sa_mask);
    SavedAction& saved = state.previous[signal];
    const bool ok = ::sigaction(signal, &action, saved.saved ? nullptr : &saved.action) == 0;
    saved.saved = saved.saved || ok;
}

void InstallPipeHandler(int signal) {
    struct sigaction action {};
    action.sa_sigaction = PipeSignalHandler;
    action.sa_flags = SA_SIGINFO;
    Install(signal, action);
}

void InstallHandlers(bool jobControl) {
    if (jobControl)
        for (const int signal : kJobControlSignals) InstallPipeHandler(signal);
    for (const int signal : kEndingSignals) InstallPipeHandler(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) InstallPipeHandler(signal);
    for (const int signal : kFaultSignals) {
        struct sigaction action {};
        action.sa_handler = FaultSignalHandler;
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        Install(signal, action);
    }
}

void RemoveHandlers() {
    for (int signal = 1; signal < kSignalSlots; ++signal) {
        SavedAction& saved = state.previous[signal];
        if (saved.saved) ::sigaction(signal, &saved.action, nullptr);
        saved.saved = false;
    }
}

void SetDefaultAction(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

bool IsEndingSignal(int signal) {
    for (const int ending : kEndingSignals)
        if (ending == signal) return true;
    return signal >= SIGRTMIN && signal <= SIGRTMAX;
}

unsigned EventOf(int signal) {
    switch (signal) {
    case SIGWINCH:
        return kSignalResize;
    case SIGTSTP:
        return kSignalStop;
    case SIGCONT:
        return kSignalContinue;
    default:
        if (IsEndingSignal(signal)) EndBySignal(signal);
        return 0;
    }
}

void RestoreAtExit() {
    RunRestore();
}

void RegisterExitRestore() {
    if (state.atExitRegistered) return;
    std::atexit(RestoreAtExit);
    // A sanitizer's error report ends the process with _exit(), past atexit.
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(RestoreAtExit);
    state.atExitRegistered = true;
}

timespec ToTimespec(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
            static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
}

} // namespace

bool Install(const User& user, std::string& error) {
    if (state.installed) Remove();
    int descriptors[2] = {-1, -1};
    if (::pipe2(descriptors, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "cannot create the signal pipe: ";
        error += std::strerror(errno);
        return false;
    }
    state.user = user;
    state.ending = false;
    state.pipeRead = descriptors[0];
    state.pipeWrite = descriptors[1];
    pipeWriteDescriptor = descriptors[1];
    restoreHook = user.restore;
    InstallHandlers(user.jobControl);
    RegisterExitRestore();
    state.installed = true;
    return true;
}

void Remove() {
    if (!state.installed) return;
    RemoveHandlers();
    restoreHook = nullptr;
    pipeWriteDescriptor = -1;
    ::close(state.pipeRead);
    ::close(state.pipeWrite);
    state.pipeRead = -1;
    state.pipeWrite = -1;
    state.user = User{};
    state.installed = false;
}

bool Installed() {
    return state.installed;
}

int PipeDescriptor() {
    return state.pipeRead;
}

unsigned Take() {
    if (!state.installed) return 0;
    unsigned events = 0;
    unsigned char signals[kPipeReadBytes];
    for (;;) {
        const ssize_t got = ::read(state.pipeRead, signals, sizeof signals);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) events |= EventOf(signals[i]);
    }
    return events;
}

unsigned Wait(pollfd* descriptors, int count, std::int64_t timeoutNanoseconds) {
    constexpr int kMaxDescriptors = 4;
    if (count > kMaxDescriptors) count = kMaxDescriptors;
    const std::int64_t deadline =
        timeoutNanoseconds >= 0 ? MonotonicNanoseconds() + timeoutNanoseconds : -1;
    pollfd all[kMaxDescriptors + 1];
    for (;;) {
        for (int i = 0; i < count; ++i) all[i] = {descriptors[i].fd, descriptors[i].events, 0};
        all[count] = {state.pipeRead, POLLIN, 0};
        const std::int64_t left = TimeUntil(deadline, MonotonicNanoseconds());
        const timespec timeout = ToTimespec(left > 0 ? left : 0);
        const int ready = ::ppoll(all, static_cast<nfds_t>(count + 1),
                                  left == kWaitForever ? nullptr : &timeout, nullptr);
        const bool failed = ready < 0 && errno != EINTR;
        const unsigned events = Take();
        if (failed) {
            // The descriptors cannot be asked: as good as gone.
            for (int i = 0; i < count; ++i) descriptors[i].revents = POLLERR;
            return events;
        }
        bool reported = false;
        for (int i = 0; i < count; ++i) {
            descriptors[i].revents = ready > 0 ? all[i].revents : 0;
            reported = reported || descriptors[i].revents != 0;
        }
        if (events != 0 || reported) return events;
        if (ready == 0) return kWaitTimedOut;
    }
}

void EndBySignal(int signal) {
    if (!state.ending) {
        state.ending = true;
        if (state.user.lastWords != nullptr) state.user.lastWords(state.user.context, signal);
    }
    RunRestore();
    AbandonOpenFiles();
    SetDefaultAction(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(kKillExitBase + signal); // not reached: every ending signal ends by default
}

void StopHere() {
    SetDefaultAction(SIGTSTP);
    ::raise(SIGTSTP);
    InstallPipeHandler(SIGTSTP);
}

bool IsHangUpError(int error) {
    return error == EIO || error == EPIPE || error == ECONNRESET || error == ENXIO;
}

std::int64_t TimeUntil(std::int64_t deadline, std::int64_t now) {
    if (deadline < 0) return kWaitForever;
    return deadline > now ? deadline - now : 0;
}

} // namespace pc::signals
