// Pacing of the hosts' virtual retrace clock with the intro's real work: the intro runs for
// a while (default 60 s) on a host that waits exactly as the window and pixel terminal hosts
// do (absolute deadlines, clock_nanosleep) but shows nothing. Prints frame-loop passes per
// second against the ideal 70.0863 / 2 = 35.043, and how late each wait woke (p50, p99, max).
//   host_pacing [seconds]
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adintro/intro.h"
#include "platform/host.h"
#include "platform/kit/clocks.h"
#include "platform/kit/retrace_clock.h"

namespace {

constexpr double kIdealPassesPerSecond = 70.0863 / 2;

class PacingHost final : public pc::Host {
  public:
    void WaitForKeystroke(pc::Machine&) override { throw pc::ScriptEnded{}; }
    void PollKeyboard(pc::Machine&) override {}
    void WaitForRetrace(pc::Machine& machine) override {
        const std::int64_t now = pc::MonotonicNanoseconds();
        const std::int64_t deadline = pc::NextRetraceDeadline(clock_, now);
        pc::SleepUntilNanoseconds(deadline);
        wakeErrors.push_back(pc::MonotonicNanoseconds() - deadline);
        ++machine.vga.retraceCount;
    }
    pc::DosTime ReadClock() override { return pc::LocalDosTime(); }
    int FileDirectory() override { return AT_FDCWD; }
    [[noreturn]] void EndProcess(pc::Machine&, int status) override {
        throw pc::ProcessEnded{status};
    }

    std::vector<std::int64_t> wakeErrors;
    std::int64_t Resyncs() const { return clock_.resyncCount; }

  private:
    pc::RetraceClock clock_{};
};

double Percentile(std::vector<std::int64_t> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return static_cast<double>(values[index]) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int passes = static_cast<int>(seconds * kIdealPassesPerSecond);
    auto machine = std::make_unique<pc::Machine>();
    PacingHost host;
    host.wakeErrors.reserve(static_cast<std::size_t>(passes) * 2 + 4);
    pc::MachineBinding binding(*machine, host);
    const std::int64_t start = pc::MonotonicNanoseconds();
    adintro::RunIntroPasses(passes);
    const double elapsed = static_cast<double>(pc::MonotonicNanoseconds() - start) / 1e9;
    const double rate = passes / elapsed;
    std::printf("passes %d in %.3f s: %.4f passes/s (ideal %.4f, %+.4f%%)\n", passes, elapsed, rate,
                kIdealPassesPerSecond, (rate / kIdealPassesPerSecond - 1) * 100);
    std::printf("wake error over %zu waits: p50 %.1f us, p99 %.1f us, max %.1f us; resyncs %lld\n",
                host.wakeErrors.size(), Percentile(host.wakeErrors, 0.50),
                Percentile(host.wakeErrors, 0.99), Percentile(host.wakeErrors, 1.0),
                static_cast<long long>(host.Resyncs()));
    return 0;
}
