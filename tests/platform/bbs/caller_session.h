// A caller of appgen as a door or telnet service, driven from the test: the program runs with
// one end of a connection (a TCP socket named in a DOOR32.SYS drop file, or a socket as its
// standard input and output, as inetd gives it) and the test holds the other. What comes
// back is stripped of telnet commands (and of the NUL of a CR NUL, as a telnet client does) and
// read by the strict ANSI-BBS model terminal.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "tests/support/ansi_bbs_terminal.h"

namespace pc::test {

// Keys as a telnet client sends them: Enter as CR LF.
std::string TelnetKeys(const std::vector<Keystroke>& keys);

// DoorSocket: a drop file of comm type 2 names the socket. DoorStandardStreams: a drop file of
// comm type 0, the socket as standard input and output. StandardStreams: no drop file.
enum class Link { DoorSocket, DoorStandardStreams, StandardStreams };

class CallerSession {
  public:
    CallerSession() = default;
    ~CallerSession(); // kills what still runs
    CallerSession(const CallerSession&) = delete;
    CallerSession& operator=(const CallerSession&) = delete;

    // Starts the program in workingDirectory. The door links write a drop file (node 3, alias,
    // minutesLeft) and pass --door FILE before arguments. Standard error goes to a file
    // (ErrorText). False when it cannot start.
    bool Start(const std::string& program, Link link, const std::vector<std::string>& arguments,
               const std::string& workingDirectory, long minutesLeft = 60,
               std::string_view alias = "Quill");

    void Send(std::string_view bytes);
    // Reads into the model until done() holds or the time is up; false on time-out.
    template <typename Done>
    bool PumpUntil(Done done, int timeoutMilliseconds) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!ReadSome(20)) return done();
        }
        return true;
    }
    // Waits for the program's end, reading all it sends (none of it with readOutput false);
    // false on time-out.
    bool WaitForExit(int timeoutMilliseconds, bool readOutput = true);
    // Reads until the program's end of the connection closes (what comes first goes to data
    // and the model); false when it is still open when the time is up.
    bool WaitForClose(int timeoutMilliseconds);
    void HangUp();           // closes the test's end
    void Signal(int signal); // to the program
    std::string ErrorText() const;
    pid_t Pid() const { return pid_; }

    // When above 0 before Start: the program's send buffer and the test's receive buffer, so
    // that a test that reads nothing stalls the program's output soon.
    int outputBufferBytes = 0;
    // Whether the caller's terminal answers CSI 6n (the model's answers sent back at once),
    // and the drop file's emulation (line 10 of DOOR32.SYS: 0 ASCII, 1 ANSI); before Start.
    bool answersCursorQuery = true;
    int emulation = 1;

    AnsiBbsTerminal model;
    std::string telnetCommands; // the IAC sequences the program sent, in order
    std::string data;           // everything else it sent
    bool exited = false;
    int exitCode = -1;
    int termSignal = 0;

  private:
    bool ReadSome(int timeoutMilliseconds); // false at the end of the connection
    void TakeBytes(const char* bytes, std::size_t size);

    pid_t pid_ = -1;
    int socket_ = -1;
    std::string errorPath_;
    std::string dropPath_;
    enum class Telnet { Data, Command, Option, Sub, SubIac } telnet_ = Telnet::Data;
    bool afterCarriageReturn_ = false;
};

// Row (0-based) of the session's model screen as text.
inline std::string ModelRow(const CallerSession& session, int row) {
    std::string text;
    for (int column = 0; column < kTextColumns; ++column)
        text += static_cast<char>(
            session.model.cells[static_cast<std::size_t>(CellOffset(column, row))]);
    return text;
}

} // namespace pc::test
