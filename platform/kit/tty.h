// The controlling terminal as a host uses it: raw mode, the alternate screen, signals, size,
// and putting everything back exactly as the user had it.
//
// Open() saves the user's tty modes, switches stdin to raw mode (no echo, no line editing,
// ISIG off so Ctrl-C arrives as byte 3, reads never block), enters the alternate screen and
// installs the signal handling. Close() undoes all of it and is safe to call more than once.
//
// Signals: the handlers for SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGINT and SIGQUIT
// only write the signal number into a self-pipe. Wait() and Service() act on them in the
// program's own flow:
//   SIGWINCH                     -> kEventResize
//   SIGTSTP                      -> terminal restored, process stopped; on SIGCONT raw mode and
//                                   the alternate screen come back -> kEventResume
//   SIGCONT (after a SIGSTOP)    -> raw mode re-applied -> kEventResume
//   SIGTERM, SIGHUP, SIGINT, SIGQUIT -> terminal restored, AbandonOpenFiles(), _exit(128+sig)
// A hang-up seen on the descriptors (poll error, EIO on write) ends the process like SIGHUP.
// Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) restore the terminal from the
// handler with async-signal-safe calls, abandon open files and re-raise. A normal exit()
// or return from main restores through atexit.
//
// After kEventResume the screen content is lost: the caller redraws everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::tty {

// Event bits returned by Wait() and Service().
inline constexpr unsigned kEventInput = 1u;  // stdin has bytes for Read()
inline constexpr unsigned kEventResize = 2u; // the window size changed: ask WindowSize()
inline constexpr unsigned kEventResume = 4u; // back from a stop: repaint the whole screen
inline constexpr unsigned kEventTimeout = 8u;

inline constexpr std::int64_t kWaitForever = -1;

// Longest extra sequence SetEnterSequence / SetLeaveSequence accept.
inline constexpr std::size_t kMaxExtraSequenceBytes = 256;

struct WindowExtent {
    int columns = 0;
    int rows = 0;
};

// Fails (false and a one-line reason in error) when stdin or stdout is not a terminal or the
// modes cannot be set. Writes only the alternate-screen switch (and the enter sequence).
bool Open(std::string& error);
bool IsOpen();

// Restores tty modes, main screen, cursor visibility and style (DECSCUSR 0), SGR reset.
// The leave sequence goes out first. Idempotent.
void Close();

// Host-specific modes: written after the alternate screen is entered (Open, resume) and
// before the standard restore (Close, crash, stop). Longer sequences are refused (false).
bool SetEnterSequence(std::string_view bytes);
bool SetLeaveSequence(std::string_view bytes);

// Writes all bytes to stdout, as one write() call unless the kernel takes less. Returns false
// when the terminal is gone (that path normally ends the process first).
bool Write(std::string_view bytes);

// Takes whatever input has arrived, never blocks. Returns the byte count (0 when none).
std::size_t Read(std::uint8_t* buffer, std::size_t capacity);

// Blocks in poll() on stdin and the self-pipe until input, a signal event or the timeout
// (nanoseconds, kWaitForever for none). Handles pending signals first; returns event bits.
// With watchInput false only signals and the timeout end the wait (a host whose keyboard
// buffer is full leaves the input queued in the tty). Before Open() it only sleeps out the
// timeout (none: returns at once).
unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput = true);

// Handles pending signals without waiting and returns their event bits (never kEventInput).
unsigned Service();

// The terminal's size now (0 x 0 when it cannot be asked).
WindowExtent WindowSize();

// Clears the screen and writes a centred notice that the window must be at least this big.
void ShowSizeNotice(int neededColumns, int neededRows);

} // namespace pc::tty
