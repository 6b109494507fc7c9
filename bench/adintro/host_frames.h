// The intro's real frames, one per retrace, for the host benchmarks: the intro runs on a
// host that copies the machine's VGA state at every retrace wait and never blocks.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "adintro/intro.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace host_bench {

class RecordingHost final : public pc::Host {
  public:
    explicit RecordingHost(std::size_t limit) : limit_(limit) { frames.reserve(limit); }

    void WaitForKeystroke(pc::Machine&) override { throw pc::ScriptEnded{}; }
    void PollKeyboard(pc::Machine&) override {}
    void WaitForRetrace(pc::Machine& machine) override {
        if (frames.size() < limit_) frames.push_back(machine.vga);
        ++machine.vga.retraceCount;
    }
    pc::DosTime ReadClock() override { return {12, 34, 56, 78}; }
    int FileDirectory() override { return AT_FDCWD; }
    [[noreturn]] void EndProcess(pc::Machine&, int status) override {
        throw pc::ProcessEnded{status};
    }

    std::vector<pc::Vga> frames;

  private:
    std::size_t limit_;
};

// The first count retraces of the intro (two per frame-loop pass).
inline std::vector<pc::Vga> RecordIntroFrames(int count) {
    auto machine = std::make_unique<pc::Machine>();
    RecordingHost host(static_cast<std::size_t>(count));
    pc::MachineBinding binding(*machine, host);
    adintro::RunIntroPasses((count + 1) / 2);
    return std::move(host.frames);
}

} // namespace host_bench
