// Runs a real program on a pseudo-terminal and reads its screen back through libvterm.
//
// The program runs as a job of a tiny job-control "shell": the pty's session leader forks
// the program into a process group of its own and makes that the terminal's foreground
// group, as a login shell would, so SIGTSTP stops it for real. Signals go to the program
// itself (Signal). The leader exits as the program does (same status, or killed by the same
// signal). Keys are written to the pty master as a terminal sends them (Send).
//
//   PtySession session(80, 25);
//   START_OR_SKIP(session, path, {}, {"COLORTERM=truecolor"});
//   ASSERT_TRUE(session.WaitForText(0, "Title", 5000));
//   session.Send("abc\r");
//   ... session.view.Cell(column, row), session.Modes(), session.WaitForExit(5000) ...
//   ExpectHandedBack(session);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "vterm_view.h"

namespace pc::test {

class PtySession {
  public:
    enum class Start { Running, NoPty, NoProgram };

    PtySession(int columns, int rows);
    ~PtySession(); // kills what still runs
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // environment: extra NAME=value entries over the inherited ones, and NAME alone to
    // remove one (TERM is xterm-256color and COLORTERM unset unless given here).
    Start Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {},
              const std::string& workingDirectory = {});

    // Before Run: the program gets a session of its own (as under setsid), so the terminal is
    // not its controlling terminal and a hang-up sends it no SIGHUP.
    bool ownSession = false;
    // Whether the terminal's answers to queries (CSI 6n) go back to the program, as a real
    // terminal's do.
    bool answersQueries = false;

    void Send(std::string_view bytes);
    // While paused nothing is read from the pty: what the program writes fills it, and its
    // writes stop being taken, as with a stalled link.
    void PauseReading(bool paused) { readingPaused_ = paused; }
    // Closes the terminal's side of the pty; the kernel hangs up the program's side.
    void HangUp();
    // Reads output into view until done() holds; false on timeout.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds);
    bool WaitForText(int row, std::string_view text, int timeoutMilliseconds);
    // Reads until no output has come for quietMilliseconds.
    void Settle(int quietMilliseconds = 150);
    void Resize(int columns, int rows);
    void Signal(int signal);

    // Waits for the program's end and reads all it wrote; true when it ended. Then
    // exited/exitCode/termSignal hold, and Modes() still reads the pty's modes.
    bool WaitForExit(int timeoutMilliseconds);
    // Waits until the program is stopped (SIGTSTP).
    bool WaitForStop(int timeoutMilliseconds);

    termios Modes() const;               // the pty's modes now
    void SetModes(const termios& modes); // as a shell does while the program is stopped
    termios StartModes() const { return startModes_; }
    const std::string& Output() const { return output_; }
    pid_t ProgramPid() const { return programPid_; }
    const std::string& Program() const { return program_; } // as given to Run

    VtermView view;
    bool exited = false;
    int exitCode = -1;
    int termSignal = 0;

  private:
    bool ReadAvailable(int timeoutMilliseconds); // true when the slave side has hung up
    void ReadToHangup(int timeoutMilliseconds);
    bool CheckLeader(int options);

    int master_ = -1;
    int slave_ = -1;
    pid_t leaderPid_ = -1;
    pid_t programPid_ = -1;
    int statusPipe_ = -1; // the leader reports the program's pid and its stops here
    bool stopped_ = false;
    bool readingPaused_ = false;
    termios startModes_{};
    std::string program_;
    std::string output_;
};

// In a test body: takes the result of a start (PtySession::Run or a helper that calls it),
// skips the test when this machine has no pseudo-terminal, fails it when the program cannot
// be started.
#define STARTED_OR_SKIP(start)                                                                     \
    do {                                                                                           \
        const auto started = (start);                                                              \
        if (started == ::pc::test::PtySession::Start::NoPty)                                       \
            GTEST_SKIP() << "no pseudo-terminal here";                                             \
        ASSERT_EQ(started, ::pc::test::PtySession::Start::Running) << "cannot run the program";    \
    } while (0)

// Runs the program in the session, as STARTED_OR_SKIP.
#define START_OR_SKIP(session, ...) STARTED_OR_SKIP((session).Run(__VA_ARGS__))

// Expects the terminal as the program found it: the pty's modes, the main screen, the cursor
// shown in the terminal's default style, autowrap on, no synchronized update left open.
void ExpectHandedBack(const PtySession& session);

// The bytes a terminal sends for these keystrokes: characters as themselves, extended keys
// (character 0) as their CSI sequences.
std::string TerminalBytes(const std::vector<Keystroke>& keys);

// Equal in the fields a program may change (flags and control characters).
bool SameModes(const termios& a, const termios& b);

} // namespace pc::test
