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
// read or write, and a caller who takes no output byte for the write deadline (stopped
// reading: the output it does not take is never held, so what waits is at most the one frame
// being written). SIGPIPE is ignored so that a write to a closed socket fails with EPIPE.
//
// Signals are the kit's signal module (signals.h), as for the terminal: every signal whose
// default action ends the process ends the run in Wait(), Read() or Write() (a write that
// blocks on a stalled caller returns EINTR): the caller's last words (the log line) first,
// then the tty modes back, open files abandoned and the same signal again, default action.
// Faults restore the tty modes from the handler, abandon open files and re-raise; exit()
// restores too. SIGPIPE from our own write is not passed on: the write fails with EPIPE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::bbs {

inline constexpr unsigned kEventInput = 1u;
inline constexpr unsigned kEventTimeout = 2u;
inline constexpr unsigned kEventHangUp = 4u;

inline constexpr std::int64_t kWaitForever = -1;

// What the run says before an ending signal ends it (the signal module's last words).
using LastWords = void (*)(void* context, int signal);

// Opens the connection on these descriptors (they may be the same). False and a one-line
// reason when a descriptor is not open or the signal pipe cannot be made.
bool OpenConnection(int input, int output, LastWords lastWords, void* context, std::string& error);

// Puts the tty modes back (where the input is a tty) and removes the handlers. Idempotent.
void CloseConnection();

// Blocks until input, a hang-up or the timeout (nanoseconds; kWaitForever for none), by the
// signal module's wait rule. With watchInput false only a hang-up and the timeout end it.
unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput = true);

// Reads what has arrived (call after kEventInput). Returns the count; 0 and HungUp() when the
// input has ended or failed.
std::size_t Read(std::uint8_t* buffer, std::size_t capacity);

// Writes all bytes; false when the caller hung up (HungUp()).
bool Write(std::string_view bytes);

// The longest a write may wait for the caller to take a byte (nanoseconds; <= 0 for no
// limit). Past it the caller has hung up and StoppedReading() holds. Call after opening.
void SetWriteDeadline(std::int64_t nanoseconds);

bool HungUp();
bool StoppedReading();

// True when the input descriptor is a tty (raw mode is then in force).
bool InputIsTty();

} // namespace pc::bbs
