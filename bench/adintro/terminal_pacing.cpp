// The pixel terminal host's pace behind a slow link: the intro runs with the real host on a
// pseudo-terminal whose other side is read at a fixed rate, as over an SSH link of that
// speed. The retrace clock must keep the VGA's pace however slowly the terminal reads: prints
// frame-loop passes per second against the ideal 70.0863 / 2 = 35.043 and the frames that
// reached the terminal, and exits 1 when the pace is off by more than 0.5%. The reader is a
// terminal with synchronized updates: it answers the host's query for them, and counts the
// synchronized frames, every frame after the answer.
//   terminal_pacing [KB/s (0: as fast as it comes, default 150)] [seconds (default 20)]
//                   [columns rows (default 320 100, the full-size view)]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "adintro/intro.h"
#include "platform/host.h"
#include "platform/kit/clocks.h"
#include "platform/kit/escapes.h"
#include "platform/pixel_terminal/pixel_terminal_host.h"

namespace {

constexpr double kIdealPassesPerSecond = 70.0863 / 2;
constexpr double kAllowedError = 0.005;
constexpr double kBytesPerKilobyte = 1000;

struct Result {
    int passes = 0;
    double seconds = 0;
};

// In the child, on the pty: the intro for this many passes; the result goes to the pipe.
[[noreturn]] void RunIntro(int passes, int resultPipe) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    std::string error;
    std::unique_ptr<pc::Host> host = pc::OpenPixelTerminalHost(error);
    if (host == nullptr) {
        std::fprintf(stderr, "terminal_pacing: %s\n", error.c_str());
        _exit(2);
    }
    auto machine = std::make_unique<pc::Machine>();
    Result result;
    {
        pc::MachineBinding binding(*machine, *host);
        const std::int64_t start = pc::MonotonicNanoseconds();
        result.passes = adintro::RunIntroPasses(passes);
        result.seconds = static_cast<double>(pc::MonotonicNanoseconds() - start) / 1e9;
    }
    host.reset();
    [[maybe_unused]] const ssize_t written = write(resultPipe, &result, sizeof result);
    _exit(0);
}

// What a terminal with synchronized updates answers to the host's DECRQM query for mode 2026
// (reset: not inside an update now); from then on every frame is one.
constexpr std::string_view kSynchronizedUpdatesAnswer = "\x1b[?2026;2$y";

// Reads the pty no faster than the rate, counting the frames (synchronized updates) that
// arrive, until the child has reported. It answers the query as such a terminal does.
struct Reader {
    int master = -1;
    double bytesPerSecond = 0; // 0: no limit
    long long bytes = 0;
    long long frames = 0;
    std::string tail;      // the end of the last read, for a marker split between reads
    std::string queryTail; // the same for the query, until it has been answered
    bool answered = false;

    // Bytes the rate allows now (a large number without a limit).
    double Allowed(std::int64_t start) const {
        if (bytesPerSecond <= 0) return 1e12;
        const double elapsed = static_cast<double>(pc::MonotonicNanoseconds() - start) / 1e9;
        return elapsed * bytesPerSecond - static_cast<double>(bytes);
    }

    // Milliseconds until the rate allows a read of a useful size (0: now).
    int WaitMilliseconds(std::int64_t start) const {
        const double missing = kSmallestRead - Allowed(start);
        return missing <= 0 ? 0 : static_cast<int>(missing / bytesPerSecond * 1000) + 1;
    }

    void Take(std::int64_t start) {
        char buffer[4096];
        const double allowed = Allowed(start);
        if (allowed < 1) return;
        const std::size_t want = std::min(sizeof buffer, static_cast<std::size_t>(allowed));
        const ssize_t got = read(master, buffer, want);
        if (got <= 0) return;
        bytes += got;
        tail.append(buffer, static_cast<std::size_t>(got));
        const std::string_view marker = pc::escapes::kBeginSynchronizedUpdate;
        for (std::size_t at = tail.find(marker); at != std::string::npos;
             at = tail.find(marker, at + 1))
            ++frames;
        Answer({buffer, static_cast<std::size_t>(got)});
        tail.erase(0, tail.size() > marker.size() ? tail.size() - (marker.size() - 1) : 0);
    }

    void Answer(std::string_view read) {
        const std::string_view query = pc::escapes::kRequestSynchronizedUpdateMode;
        if (answered) return;
        queryTail.append(read);
        if (queryTail.find(query) != std::string::npos) {
            answered = write(master, kSynchronizedUpdatesAnswer.data(),
                             kSynchronizedUpdatesAnswer.size()) > 0;
            return;
        }
        queryTail.erase(0, queryTail.size() - std::min(queryTail.size(), query.size() - 1));
    }

    static constexpr double kSmallestRead = 256;
};

} // namespace

int main(int argc, char** argv) {
    const double kilobytesPerSecond = argc > 1 ? std::atof(argv[1]) : 150;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(argc > 4 ? std::atoi(argv[3]) : 320);
    size.ws_row = static_cast<unsigned short>(argc > 4 ? std::atoi(argv[4]) : 100);
    const int passes = static_cast<int>(seconds * kIdealPassesPerSecond);
    int results[2];
    if (pipe2(results, O_CLOEXEC) != 0) return 2;
    Reader reader;
    reader.bytesPerSecond = kilobytesPerSecond * kBytesPerKilobyte;
    const pid_t child = forkpty(&reader.master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("terminal_pacing: forkpty");
        return 2;
    }
    if (child == 0) RunIntro(passes, results[1]);
    close(results[1]);
    const std::int64_t start = pc::MonotonicNanoseconds();
    Result result;
    bool reported = false;
    while (!reported) {
        const int wait = reader.WaitMilliseconds(start);
        pollfd ready[2] = {{wait == 0 ? reader.master : -1, POLLIN, 0}, {results[0], POLLIN, 0}};
        poll(ready, 2, wait == 0 ? 100 : wait);
        if ((ready[0].revents & POLLIN) != 0) reader.Take(start);
        if ((ready[1].revents & (POLLIN | POLLHUP)) != 0) {
            [[maybe_unused]] const ssize_t got = read(results[0], &result, sizeof result);
            reported = true;
        }
    }
    reader.bytesPerSecond = 0; // the restore goes through at once
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        pollfd ready{reader.master, POLLIN, 0};
        poll(&ready, 1, 10);
        reader.Take(start);
    }
    if (result.passes == 0 || result.seconds <= 0) {
        std::fprintf(stderr, "terminal_pacing: the intro did not run\n");
        return 2;
    }
    const double rate = result.passes / result.seconds;
    const double error = rate / kIdealPassesPerSecond - 1;
    char speed[32] = "full speed";
    if (kilobytesPerSecond > 0) std::snprintf(speed, sizeof speed, "%.0f KB/s", kilobytesPerSecond);
    std::printf("terminal %dx%d read at %s: passes %d in %.3f s: %.4f passes/s (ideal %.4f, "
                "%+.3f%%)\n",
                size.ws_col, size.ws_row, speed, result.passes, result.seconds, rate,
                kIdealPassesPerSecond, error * 100);
    std::printf("frames on the terminal: %lld (%.1f/s of %.1f retraces/s); %.1f KB read\n",
                reader.frames, static_cast<double>(reader.frames) / result.seconds,
                2 * kIdealPassesPerSecond, static_cast<double>(reader.bytes) / kBytesPerKilobyte);
    return std::fabs(error) <= kAllowedError ? 0 : 1;
}
