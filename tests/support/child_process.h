// Running a program under test: spawn with extra environment, read its output, wait for its
// end with a time limit. POSIX only; used by the window screen tests and the virtual X
// screen, which run programs without a terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace child_process {

using Environment = std::vector<std::pair<std::string, std::string>>; // empty value: unset

inline void ApplyEnvironment(const Environment& environment) {
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

[[noreturn]] inline void Exec(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

struct Child {
    pid_t pid = -1;
    int output = -1; // stdout, non-blocking
    int errors = -1; // stderr, non-blocking
};

// Where the child's standard output goes: a pipe, or a pseudo-terminal in raw mode (so that
// the program sees a terminal and its bytes arrive as written).
enum class Output { Pipe, Terminal };

inline bool OutputChannel(Output output, int (&out)[2]) {
    if (output == Output::Pipe) return pipe(out) == 0;
    if (openpty(&out[0], &out[1], nullptr, nullptr, nullptr) != 0) return false;
    termios modes{};
    tcgetattr(out[1], &modes);
    cfmakeraw(&modes);
    tcsetattr(out[1], TCSANOW, &modes);
    return true;
}

// stdin is /dev/null; stdout is a pipe or a terminal, stderr a pipe.
inline Child Spawn(const std::vector<std::string>& arguments, const Environment& environment,
                   Output output = Output::Pipe) {
    int out[2];
    int err[2];
    if (!OutputChannel(output, out) || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        ApplyEnvironment(environment);
        Exec(arguments);
    }
    close(out[1]);
    close(err[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    return Child{pid, out[0], err[0]};
}

// Appends what the descriptor has now; returns false at end of file. (A terminal's output
// side reads as an error once the child has closed it, after what it wrote.)
inline bool Drain(int descriptor, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        return got < 0; // 0: end of file; -1 (EAGAIN): nothing more for now
    }
}

// Waits up to timeout for the child's end, collecting its output meanwhile. Returns false
// (and kills the child, unless told to keep it) on timeout; status is the wait status.
inline bool WaitForExit(Child& child, std::chrono::milliseconds timeout, int& status,
                        std::string* output = nullptr, std::string* errors = nullptr,
                        bool killOnTimeout = true) {
    // A child already waited for has no pid: kill(-1) would signal every process we may.
    if (child.pid <= 0) return false;
    std::string ignored;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (child.output >= 0) Drain(child.output, output != nullptr ? *output : ignored);
        if (child.errors >= 0) Drain(child.errors, errors != nullptr ? *errors : ignored);
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            if (child.output >= 0) Drain(child.output, output != nullptr ? *output : ignored);
            if (child.errors >= 0) Drain(child.errors, errors != nullptr ? *errors : ignored);
            child.pid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            if (!killOnTimeout) return false;
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline void CloseChild(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        child.pid = -1;
    }
    if (child.output >= 0) close(child.output);
    if (child.errors >= 0) close(child.errors);
    child.output = child.errors = -1;
}

// The executable's full path when it is on PATH, else empty.
inline std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Drops SGR and other CSI sequences, keeping the text.
inline std::string StripEscapes(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
            continue;
        }
        text += bytes[i];
    }
    return text;
}

} // namespace child_process
