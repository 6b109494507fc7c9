// What the window and pixel terminal hosts spend on a frame of the real intro, apart from
// handing it to the display:
//   WindowFrame/W/H      palette expansion, the tile comparison and the redraw of what
//                        changed into 32-bit window pixels (the work before
//                        SDL_UpdateWindowSurfaceRects); rects/frame and the share of the
//                        window they update.
//   PixelFrame/C/R/step  view cells and the diff encoding for a C x R terminal, presenting
//                        every step-th retrace; bytes/frame against a full repaint.
//   PixelTier/C/R/T      the same at every retrace in colour tier T: 0 24-bit, 1 256,
//                        2 16, 3 8 colours.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "host_frames.h"
#ifdef TAVIK_HAVE_PIXEL_TERMINAL
#include "platform/pixel_terminal/pixel_view.h"
#endif
#ifdef TAVIK_HAVE_WINDOW
#include "platform/window/window_frame.h"
#endif

namespace {

constexpr int kRecordedRetraces = 280; // 4 s of the intro

const std::vector<pc::Vga>& Frames() {
    static const std::vector<pc::Vga> frames = host_bench::RecordIntroFrames(kRecordedRetraces);
    return frames;
}

#ifdef TAVIK_HAVE_WINDOW
void WindowFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<pc::Vga>& frames = Frames();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    auto frame = std::make_unique<pc::WindowFrame>();
    pc::ResizeWindowFrame(*frame, width, height, pc::PixelLayout{});
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels.data());
    pc::RenderWindowFrame(*frame, frames[0], bytes, width * 4, rects);
    std::size_t next = 1;
    std::int64_t rectCount = 0;
    std::int64_t updated = 0; // pixels
    for (auto _ : state) {
        const int count = pc::RenderWindowFrame(*frame, frames[next], bytes, width * 4, rects);
        rectCount += count;
        for (int i = 0; i < count; ++i)
            updated += std::int64_t{rects[static_cast<std::size_t>(i)].width} *
                       rects[static_cast<std::size_t>(i)].height;
        benchmark::DoNotOptimize(pixels.data());
        next = next + 1 == frames.size() ? 1 : next + 1;
    }
    state.counters["rects/frame"] =
        benchmark::Counter(static_cast<double>(rectCount), benchmark::Counter::kAvgIterations);
    state.counters["updated"] =
        benchmark::Counter(static_cast<double>(updated) / (double(width) * height),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(WindowFrame)
    ->Args({640, 480})
    ->Args({960, 720})
    ->Args({1440, 1080})
    ->Args({1920, 1440})
    ->Unit(benchmark::kMicrosecond);
#endif

#ifdef TAVIK_HAVE_PIXEL_TERMINAL
void MeasurePixelFrames(benchmark::State& state, int columns, int rows, std::size_t step,
                        pc::ColourTier tier) {
    const std::vector<pc::Vga>& frames = Frames();
    auto view = std::make_unique<pc::PixelView>();
    auto out = std::make_unique<pc::PixelFrameBuffer>();
    view->tier = tier;
    pc::ResizePixelView(*view, columns, rows);
    // A full repaint of a typical frame, for comparison.
    pc::BuildPixelCells(*view, frames[frames.size() / 2]);
    pc::EncodePixelCells(*view, *out);
    const double fullBytes = static_cast<double>(out->size);
    std::size_t next = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        out->Clear();
        pc::BuildPixelCells(*view, frames[next]);
        pc::EncodePixelCells(*view, *out);
        bytes += static_cast<std::int64_t>(out->size);
        benchmark::DoNotOptimize(out->bytes);
        next += step;
        if (next >= frames.size()) next = 0;
    }
    const double perPresent = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["bytes/present"] = perPresent;
    state.counters["full repaint bytes"] = fullBytes;
    state.counters["KB/s at 70 Hz"] = perPresent * 70.0863 / static_cast<double>(step) / 1000.0;
}

void PixelFrame(benchmark::State& state) {
    MeasurePixelFrames(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       static_cast<std::size_t>(state.range(2)), pc::ColourTier::TrueColour);
}
BENCHMARK(PixelFrame)
    ->Args({320, 100, 1})
    ->Args({320, 100, 2})
    ->Args({160, 50, 1})
    ->Args({160, 50, 2})
    ->Args({80, 25, 1})
    ->Unit(benchmark::kMicrosecond);

constexpr pc::ColourTier kBenchTiers[] = {pc::ColourTier::TrueColour, pc::ColourTier::Xterm256,
                                          pc::ColourTier::Ansi16, pc::ColourTier::Ansi8};

void PixelTier(benchmark::State& state) {
    MeasurePixelFrames(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1,
                       kBenchTiers[static_cast<std::size_t>(state.range(2))]);
}
BENCHMARK(PixelTier)
    ->Args({320, 100, 0})
    ->Args({320, 100, 1})
    ->Args({320, 100, 2})
    ->Args({320, 100, 3})
    ->Args({80, 25, 2})
    ->Args({80, 25, 3})
    ->Unit(benchmark::kMicrosecond);
#endif

} // namespace

BENCHMARK_MAIN();
