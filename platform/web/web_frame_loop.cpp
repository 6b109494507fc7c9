// The page's frame loop of a paced program: the browser's animation frames drive
// StepPageFrame (web_pacing.h), and its answer says what the host shows and tells the page.
#include <emscripten/html5.h>

#include "platform/kit/clocks.h"
#include "web_host.h"

namespace pc {

namespace {

struct FrameLoopState {
    WebHost* host = nullptr;
    Machine* machine = nullptr;
    PacedProgram program{};
    PageLoop loop{};
};

FrameLoopState state;

EM_BOOL Frame(double, void*) {
    const PageFrame frame = StepPageFrame(state.loop, state.program,
                                          state.machine->vga.retraceCount, MonotonicNanoseconds());
    if (frame.endedNow) state.host->AnnounceEnd(state.program.exitStatus);
    if (frame.show) state.host->Present(*state.machine, state.machine->vga.retraceCount);
    if (!frame.held) return EM_TRUE;
    state.host->AnnounceEnd(state.program.exitStatus);
    return EM_FALSE;
}

} // namespace

void StartPageLoop(WebHost& host, Machine& machine, const PacedProgram& program, bool heldAtStart) {
    state.host = &host;
    state.machine = &machine;
    state.program = program;
    state.loop = PageLoop{};
    if (heldAtStart) state.loop.stage = PageStage::Held;
    emscripten_request_animation_frame_loop(Frame, nullptr);
}

} // namespace pc
