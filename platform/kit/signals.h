// Signals for the hosts that own a terminal or a caller's connection (tty.h, the BBS
// connection): one list of the signals that end the process, one list of faults, one handler,
// one self-pipe, one way to end, one wait.
//
// The user registers what to restore (async-signal-safe: write, poll, fcntl, tcsetattr) and,
// if it needs them, its last words (the BBS caller's log line). Handlers only write the signal
// number into the self-pipe; Take() reads it in the program's own flow:
//   every signal whose default action ends the process (TERM, HUP, INT, QUIT, PIPE, XFSZ,
//   XCPU, USR1, USR2, ALRM, VTALRM, PROF, PWR, IO, STKFLT, the real-time signals)
//       -> last words, restore, AbandonOpenFiles(), then the same signal again with its
//          default action, so that the parent sees what ended the process
//   SIGWINCH, SIGTSTP, SIGCONT (only for a user with job control) -> event bits
// SIGPIPE and SIGXFSZ that the kernel raises for one of our own writes are not passed on: the
// write fails with EPIPE or EFBIG and its caller acts on that. Faults (SEGV, BUS, FPE, ILL,
// ABRT, TRAP, SYS) restore from the handler itself, abandon open files and re-raise. A normal
// exit() or return from main, and a sanitizer's report, restore too.
//
// Handlers are installed without SA_RESTART: a read or write that blocks on a slow device (a
// socket shared with the BBS, whose flags are not ours to change) returns EINTR, so a stalled
// caller never keeps a signal from ending the run.
//
// Wait rule: Wait() polls the user's descriptors and the self-pipe until a descriptor reports
// something, a signal gives an event, or the whole timeout has passed (kWaitTimedOut); a
// signal that gives no event never shortens the wait.
#pragma once

#include <cstdint>
#include <poll.h>
#include <string>

namespace pc::signals {

// Bits Take() and Wait() return.
inline constexpr unsigned kSignalResize = 1u;   // SIGWINCH
inline constexpr unsigned kSignalStop = 2u;     // SIGTSTP: restore, StopHere(), take again
inline constexpr unsigned kSignalContinue = 4u; // SIGCONT (after SIGSTOP or SIGTSTP)
inline constexpr unsigned kWaitTimedOut = 8u;

inline constexpr std::int64_t kWaitForever = -1;

struct User {
    // Puts the terminal or connection back; async-signal-safe, safe to call again.
    void (*restore)() = nullptr;
    // In the program's flow, before the restore, when an ending signal ends the run.
    void (*lastWords)(void* context, int signal) = nullptr;
    void* context = nullptr;
    // SIGWINCH, SIGTSTP and SIGCONT are caught and reported (the controlling terminal).
    bool jobControl = false;
};

// Creates the self-pipe and installs the handlers. One user at a time. False and a one-line
// reason when the pipe cannot be made.
bool Install(const User& user, std::string& error);
// Puts the previous handlers back and closes the pipe. Idempotent.
void Remove();
bool Installed();

// The self-pipe's read end, for a poll() of the user's own (-1 while not installed).
int PipeDescriptor();

// Reads the self-pipe without waiting and returns its event bits; an ending signal ends the
// process in here.
unsigned Take();

// Polls count descriptors (revents filled in) and the self-pipe by the wait rule above.
// Returns event bits, 0 when a descriptor reported, kWaitTimedOut when the time ran out.
unsigned Wait(pollfd* descriptors, int count, std::int64_t timeoutNanoseconds);

// The conventional end of a killed program: last words, restore, open files abandoned, the
// signal again with its default action.
[[noreturn]] void EndBySignal(int signal);

// For kSignalStop: stops the process for real by SIGTSTP's default action; returns on
// continue with the handler back. The user restores before and takes the terminal after.
void StopHere();

// Errors of a read or write that mean the other side is gone: EIO, EPIPE, ECONNRESET, ENXIO.
bool IsHangUpError(int error);

// Nanoseconds from now to deadline, never negative; kWaitForever for a deadline below 0.
std::int64_t TimeUntil(std::int64_t deadline, std::int64_t now);

} // namespace pc::signals
