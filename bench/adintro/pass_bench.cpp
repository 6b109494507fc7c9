// The work of one frame-loop pass without its waits: 700 star updates and two scroller steps
// (with the wrap test). The loop's budget is two retraces, 2 / 70.0863 Hz = 28.536 ms; the
// target for this work is 20 us or less.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <memory>

#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/vga_bios.h"

namespace {

// The intro just after start-up on the headless host, from a fixed clock.
struct StartedIntro {
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
    pc::HeadlessHost host{AT_FDCWD};
    pc::MachineBinding binding{*machine, host};
    StartedIntro() {
        host.SetClock({12, 34, 56, 78});
        adintro::ResetIntroState();
        adintro::StartUp();
    }
};

void PassWork(benchmark::State& state) {
    StartedIntro intro;
    for (auto _ : state) {
        for (int star = 1; star <= adintro::kStarCount; ++star) adintro::UpdateStar(star);
        adintro::ScrollStep();
        adintro::ScrollStep();
        adintro::WrapScrollPosition();
        benchmark::DoNotOptimize(intro.machine->vga.frameBuffer.data());
    }
}
BENCHMARK(PassWork)->Unit(benchmark::kMicrosecond);

void StarUpdates(benchmark::State& state) {
    StartedIntro intro;
    for (auto _ : state) {
        for (int star = 1; star <= adintro::kStarCount; ++star) adintro::UpdateStar(star);
    }
}
BENCHMARK(StarUpdates)->Unit(benchmark::kMicrosecond);

void ScrollSteps(benchmark::State& state) {
    StartedIntro intro;
    for (auto _ : state) {
        adintro::ScrollStep();
        adintro::ScrollStep();
        adintro::WrapScrollPosition();
    }
}
BENCHMARK(ScrollSteps)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
