// A caller's connection as the BBS host uses it: an input and an output descriptor (one socket
// for both, or a stdin/stdout pair that may be a pty, two pipes or a socket), waiting on it
// together with signals, and hang-ups told apart from quiet.
//
// Nothing is changed on a descriptor that is not a tty (its flags are shared with the BBS
// that handed it over). Where the input is a tty it is put in raw mode (no echo, no line
// editing, ISIG off, 8-bit, one byte at least per read) and restored on every way out.
//
// Read() is only called after Wait() reported input, so a read of 0 bytes is the end of the
// input. Hang-ups: the end of input, POLLHUP or POLLERR, and EPIPE, ECONNRESET or EIO on a
// read or write. SIGPIPE is ignored so that a write to a closed socket fails with EPIPE.
//
// Signals: SIGTERM, SIGHUP, SIGINT and SIGQUIT only write a self-pipe (handlers without
// SA_RESTART, so a write that blocks on a stalled caller returns); Wait() and Write() report
// them as kEventEnd with the signal in EndSignal(). Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) restore the tty modes from the handler, abandon open files and re-raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::bbs {

inline constexpr unsigned kEventInput = 1u;
inline constexpr unsigned kEventTimeout = 2u;
inline constexpr unsigned kEventHangUp = 4u;
inline constexpr unsigned kEventEnd = 8u; // an ending signal arrived: EndSignal()

inline constexpr std::int64_t kWaitForever = -1;

// Opens the connection on these descriptors (they may be the same). False and a one-line
// reason when a descriptor is not open or the signal pipe cannot be made.
bool OpenConnection(int input, int output, std::string& error);

// Puts the tty modes back (where the input is a tty) and removes the handlers. Idempotent.
void CloseConnection();

// Blocks until input, a hang-up, an ending signal or the timeout (nanoseconds; kWaitForever
// for none). With watchInput false only signals and the timeout end it.
unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput = true);

// Reads what has arrived (call after kEventInput). Returns the count; 0 and HungUp() when the
// input has ended or failed.
std::size_t Read(std::uint8_t* buffer, std::size_t capacity);

// Writes all bytes; false when the caller hung up (HungUp()) or a signal ended the wait.
bool Write(std::string_view bytes);

bool HungUp();
int EndSignal(); // 0 while none arrived

// True when the input descriptor is a tty (raw mode is then in force).
bool InputIsTty();

} // namespace pc::bbs
