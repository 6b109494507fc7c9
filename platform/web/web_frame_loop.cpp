// The page's frame loop of a paced program: the browser's animation frames drive
// StepPageFrame (web_pacing.h), and its answer says what the host shows and tells the page.
// Time is the frame's timestamp (the start of the frame being drawn, steady from frame to
// frame), not the moment the callback happens to run.
#include <emscripten/html5.h>

#include "platform/kit/time_units.h"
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

EM_BOOL Frame(double frameMilliseconds, void*) {
    const auto now = static_cast<std::int64_t>(frameMilliseconds *
                                               static_cast<double>(kNanosecondsPerMillisecond));
    const PageFrame frame =
        StepPageFrame(state.loop, state.program, state.machine->vga.retraceCount, now);
    if (frame.endedNow) state.host->AnnounceEnd(state.program.exitStatus);
    if (frame.show && frame.atRetrace)
        state.host->PresentKeptRetrace(*state.machine, frame.retracesAhead);
    else if (frame.show)
        state.host->Present(*state.machine, state.machine->vga.retraceCount);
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
