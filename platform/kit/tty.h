// The controlling terminal as a host uses it: raw mode, the alternate screen, signals, size,
// and putting everything back exactly as the user had it.
//
// Open() saves the user's tty modes, switches stdin to raw mode (no echo, no line editing,
// ISIG off so Ctrl-C arrives as byte 3, reads never block), enters the alternate screen and
// installs the signal handling. Close() undoes all of it and is safe to call more than once.
// Output never blocks the program: it waits for the terminal and for signals together.
//
// Signals are the kit's signal module (signals.h), which this registers its restore with; the
// handlers only write the signal number into the module's self-pipe, and Wait(), Read(),
// Write() and Service() act on them in the program's own flow:
//   SIGWINCH                     -> kEventResize
//   SIGTSTP                      -> terminal restored, process stopped; on SIGCONT raw mode and
//                                   the alternate screen come back -> kEventResume
//   SIGCONT (after a SIGSTOP)    -> raw mode re-applied -> kEventResume
//   every signal whose default action ends the process (TERM, HUP, INT, QUIT, PIPE, XFSZ,
//   XCPU, USR1, USR2, ALRM, VTALRM, PROF, PWR, IO, STKFLT, the real-time signals)
//                                -> terminal restored, AbandonOpenFiles(), then the same signal
//                                   again with its default action, so the parent sees it
// SIGPIPE and SIGXFSZ raised by the kernel for one of our own writes are ignored: that write
// fails with EPIPE or EFBIG and the caller reports it. A hang-up on the terminal (end of
// input, POLLHUP, EIO, EPIPE, ENXIO) ends the process as SIGHUP does (a shell sees 129, the
// hang-up status). Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) restore
// the terminal from the handler with async-signal-safe calls, abandon open files and
// re-raise. A normal exit() or return from main restores through atexit. The restore never
// waits long for a terminal that does not read (the modes are put back regardless), and a
// fault during it restores once more.
//
// After kEventResume the screen content is lost: the caller redraws everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal_abilities.h"

namespace pc::tty {

// Event bits returned by Wait() and Service().
inline constexpr unsigned kEventInput = 1u;  // stdin has bytes for Read()
inline constexpr unsigned kEventResize = 2u; // the window size changed: ask WindowSize()
inline constexpr unsigned kEventResume = 4u; // back from a stop: repaint the whole screen
inline constexpr unsigned kEventTimeout = 8u;
inline constexpr unsigned kEventOutput = 16u; // the terminal takes output again (WriteSome)

inline constexpr std::int64_t kWaitForever = -1;

// Longest extra sequence SetEnterSequence / SetLeaveSequence accept.
inline constexpr std::size_t kMaxExtraSequenceBytes = 256;

struct WindowExtent {
    int columns = 0;
    int rows = 0;
};

// Fails (false and a one-line reason in error) when stdin or stdout is not a terminal, the
// terminal cannot place the cursor (TERM=dumb) or the modes cannot be set. Writes only the
// alternate-screen switch (when the abilities have it) and the enter sequence.
bool Open(std::string& error);
bool IsOpen();

// Restores tty modes, main screen, cursor visibility and style (DECSCUSR 0), SGR reset
// (each of the screen, the style and the update's end where the abilities have it).
// The leave sequence goes out first. Idempotent.
void Close();

// What the terminal has (terminal_abilities.h), before Open and whenever it learns more:
// the alternate screen is entered and left, the cursor's style and a synchronized update
// restored, only when it has them. Without a call it has them all.
void UseAbilities(const TerminalAbilities& abilities);
const TerminalAbilities& Abilities();

// Host-specific modes: written after the alternate screen is entered (Open, resume) and
// before the standard restore (Close, crash, stop). Longer sequences are refused (false).
bool SetEnterSequence(std::string_view bytes);
bool SetLeaveSequence(std::string_view bytes);

// Writes all bytes to the terminal, as one write() call unless it takes less; while it takes
// nothing, waits for it and acts on signals meanwhile. Returns false on a write error (a
// hang-up ends the process first).
bool Write(std::string_view bytes);

// Writes what the terminal takes now, never waiting; returns the byte count. Wait() with
// watchOutput says when it takes more.
std::size_t WriteSome(std::string_view bytes);

// Takes whatever input has arrived, never blocks. Returns the byte count (0 when none).
std::size_t Read(std::uint8_t* buffer, std::size_t capacity);

// Blocks in poll() on stdin and the self-pipe until input, a signal event or the timeout
// (nanoseconds, kWaitForever for none). Handles pending signals first; returns event bits.
// With watchInput false only signals and the timeout end the wait (a host whose keyboard
// buffer is full leaves the input queued in the tty); with watchOutput, the terminal taking
// output again ends it too (kEventOutput). Before Open() it only sleeps out the timeout
// (none: returns at once).
unsigned Wait(std::int64_t timeoutNanoseconds, bool watchInput = true, bool watchOutput = false);

// Handles pending signals without waiting and returns their event bits (never kEventInput).
unsigned Service();

// The terminal's size now (0 x 0 when it cannot be asked).
WindowExtent WindowSize();

// Clears the screen and writes a centred notice that the window must be at least this big.
void ShowSizeNotice(int neededColumns, int neededRows);

} // namespace pc::tty
