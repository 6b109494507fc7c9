// The caller session: socketpair or TCP on the loopback, fork and exec, a small telnet reader.
#include "caller_session.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/pty_harness.h"

namespace pc::test {

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDont = 254;

void SetBuffer(int socket, int option, int bytes) {
    if (bytes > 0) setsockopt(socket, SOL_SOCKET, option, &bytes, sizeof bytes);
}

// A connected pair of TCP sockets on 127.0.0.1: the program's end and the test's end, the
// way from the program to the test buffered by outputBufferBytes (0: the system's sizes).
bool TcpPair(int& programEnd, int& testEnd, int outputBufferBytes) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) close(listener);
        return false;
    }
    testEnd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    SetBuffer(testEnd, SO_RCVBUF, outputBufferBytes); // before connect: the window follows it
    const bool connected = testEnd >= 0 && connect(testEnd, reinterpret_cast<sockaddr*>(&address),
                                                   sizeof address) == 0;
    programEnd = connected ? accept(listener, nullptr, nullptr) : -1;
    close(listener);
    if (programEnd >= 0) SetBuffer(programEnd, SO_SNDBUF, outputBufferBytes);
    return programEnd >= 0;
}

} // namespace

std::string TelnetKeys(const std::vector<Keystroke>& keys) {
    std::string bytes;
    for (const char c : TerminalBytes(keys)) {
        bytes += c;
        if (c == '\r') bytes += '\n';
    }
    return bytes;
}

// WaitForExit sets pid_ to -1 once it has reaped the program, so a process id that may have been
// reused is not killed here.
CallerSession::~CallerSession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (socket_ >= 0) close(socket_);
    if (!errorPath_.empty()) unlink(errorPath_.c_str());
    if (!dropPath_.empty()) unlink(dropPath_.c_str());
}

bool CallerSession::Start(const std::string& program, Link link,
                          const std::vector<std::string>& arguments,
                          const std::string& workingDirectory, long minutesLeft,
                          std::string_view alias) {
    int programEnd = -1;
    if (!TcpPair(programEnd, socket_, outputBufferBytes)) return false;
    char pattern[] = "/tmp/appgen-caller-XXXXXX";
    const int errorFile = mkstemp(pattern);
    if (errorFile < 0) return false;
    errorPath_ = pattern;
    std::vector<std::string> command = {program};
    const bool streams = link != Link::DoorSocket;
    if (link != Link::StandardStreams) {
        dropPath_ = errorPath_ + ".sys";
        std::ofstream drop(dropPath_, std::ios::binary);
        drop << (streams ? "0" : "2") << "\r\n"
             << (streams ? 0 : programEnd) << "\r\n38400\r\nTest BBS 1.0\r\n7\r\nJo Sampel\r\n"
             << alias << "\r\n"
             << "100\r\n"
             << minutesLeft << "\r\n"
             << emulation << "\r\n3\r\n";
        command.push_back("--door");
        command.push_back(dropPath_);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(workingDirectory.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(streams ? programEnd : null, STDIN_FILENO);
        dup2(streams ? programEnd : null, STDOUT_FILENO);
        dup2(errorFile, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : command) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(programEnd);
    close(errorFile);
    return pid_ > 0;
}

void CallerSession::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test.
        const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void CallerSession::TakeBytes(const char* bytes, std::size_t size) {
    std::string plain;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (telnet_) {
        case Telnet::Data:
            if (byte == kIac) {
                telnet_ = Telnet::Command;
                telnetCommands += static_cast<char>(byte);
            } else if (byte != 0 || !afterCarriageReturn_) {
                plain += static_cast<char>(byte); // the NUL of an NVT CR NUL is dropped
            }
            afterCarriageReturn_ = byte == '\r';
            break;
        case Telnet::Command:
            if (byte == kIac) {
                telnetCommands.pop_back();
                plain += static_cast<char>(byte);
                telnet_ = Telnet::Data;
                break;
            }
            telnetCommands += static_cast<char>(byte);
            telnet_ = byte == kSb                      ? Telnet::Sub
                      : byte >= kWill && byte <= kDont ? Telnet::Option
                                                       : Telnet::Data;
            break;
        case Telnet::Option:
            telnetCommands += static_cast<char>(byte);
            telnet_ = Telnet::Data;
            break;
        case Telnet::Sub:
        case Telnet::SubIac:
            telnetCommands += static_cast<char>(byte);
            telnet_ = telnet_ == Telnet::SubIac && byte == kSe ? Telnet::Data
                      : byte == kIac                           ? Telnet::SubIac
                                                               : Telnet::Sub;
            break;
        }
    }
    data += plain;
    model.Feed(plain);
    if (answersCursorQuery && !model.answers.empty()) Send(model.answers);
    model.answers.clear();
}

bool CallerSession::ReadSome(int timeoutMilliseconds) {
    pollfd in{socket_, POLLIN, 0};
    // Silence is not the end of the connection, so a time-out returns true and callers keep their
    // own deadline.
    if (poll(&in, 1, timeoutMilliseconds) <= 0) return true;
    char buffer[8192];
    const ssize_t got = read(socket_, buffer, sizeof buffer);
    if (got <= 0) return false;
    TakeBytes(buffer, static_cast<std::size_t>(got));
    return true;
}

bool CallerSession::WaitForExit(int timeoutMilliseconds, bool readOutput) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        if (socket_ >= 0 && readOutput) ReadSome(5);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exited = true;
            if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) termSignal = WTERMSIG(status);
            while (socket_ >= 0 && readOutput && ReadSome(0)) {
                pollfd in{socket_, POLLIN, 0};
                if (poll(&in, 1, 0) <= 0) break;
            }
            return true;
        }
        if (std::chrono::steady_clock::now() > end) return false;
        if (socket_ < 0 || !readOutput) usleep(2000);
    }
}

bool CallerSession::WaitForClose(int timeoutMilliseconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (socket_ >= 0 && std::chrono::steady_clock::now() <= end) {
        pollfd in{socket_, POLLIN, 0};
        if (poll(&in, 1, 20) <= 0) continue;
        char buffer[8192];
        const ssize_t got = read(socket_, buffer, sizeof buffer);
        if (got <= 0) return true;
        TakeBytes(buffer, static_cast<std::size_t>(got));
    }
    return false;
}

void CallerSession::HangUp() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

void CallerSession::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

std::string CallerSession::ErrorText() const {
    std::ifstream file(errorPath_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace pc::test
