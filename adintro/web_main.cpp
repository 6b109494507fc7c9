// adintro in a web page. The page calls tavik_intro_start once the module is loaded; from
// then on the browser calls Frame once per animation frame, which runs the frame loop's
// passes that are due on the retrace clock (two retraces each) and shows the frame the last
// of them left. Escape (read by the pass, as on the PC) leaves the credit line on the text
// screen; with a pass limit the intro stops after that many passes and holds the frame, as
// a still does. Either way the page then hears that the program has ended.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "adintro/intro.h"
#include "platform/host.h"
#include "platform/kit/clocks.h"
#include "platform/kit/text_renderer.h"
#include "platform/web/web_host.h"
#include "platform/web/web_pacing.h"

namespace {

constexpr int kExitStatus = 0;
constexpr std::int64_t kRetracesPerPass = 2;
constexpr int kNoPassLimit = -1;

enum class Stage { Running, Held, Credit };

pc::Machine machine;
pc::WebHost host;
pc::PagePacer pacer;
std::int64_t owedRetraces = 0;
int passLimit = kNoPassLimit;
Stage stage = Stage::Running;
bool creditShown = false;

bool LimitReached() {
    return passLimit != kNoPassLimit && adintro::CompletedPasses() >= passLimit;
}

void RunDuePasses() {
    while (stage == Stage::Running && owedRetraces >= kRetracesPerPass) {
        adintro::RunPass();
        owedRetraces -= kRetracesPerPass;
        if (adintro::keyCode == adintro::kEscapeCode) {
            adintro::ShowCreditLine();
            stage = Stage::Credit;
            host.AnnounceEnd(kExitStatus);
        } else if (LimitReached()) {
            stage = Stage::Held;
        }
    }
}

EM_BOOL Frame(double, void*) {
    owedRetraces += pc::TakeDueRetraces(pacer, pc::MonotonicNanoseconds());
    RunDuePasses();
    if (stage == Stage::Credit) {
        // retraces go on while the text screen shows; the cursor blinks by them, and nothing
        // else changes, so the screen is drawn again only when the blink turns
        const std::uint64_t edge = pc::NextCursorBlinkEdge(machine.vga.retraceCount);
        machine.vga.retraceCount += static_cast<std::uint64_t>(owedRetraces);
        owedRetraces = 0;
        if (machine.vga.retraceCount < edge && creditShown) return EM_TRUE;
        creditShown = true;
    }
    host.Present(machine, machine.vga.retraceCount);
    if (stage != Stage::Held) return EM_TRUE;
    host.AnnounceEnd(kExitStatus);
    return EM_FALSE;
}

} // namespace

// clockGiven 0: the stars are seeded from the local time; passes < 0: no limit.
extern "C" EMSCRIPTEN_KEEPALIVE void tavik_intro_start(int clockGiven, int hours, int minutes,
                                                       int seconds, int hundredths, int passes) {
    if (clockGiven != 0)
        host.SetClock({static_cast<std::uint8_t>(hours), static_cast<std::uint8_t>(minutes),
                       static_cast<std::uint8_t>(seconds), static_cast<std::uint8_t>(hundredths)});
    passLimit = passes < 0 ? kNoPassLimit : passes;
    static pc::MachineBinding binding(machine, host);
    adintro::ResetIntroState();
    adintro::StartUp();
    if (LimitReached()) stage = Stage::Held;
    emscripten_request_animation_frame_loop(Frame, nullptr);
}

// Passes of the frame loop run so far (the page's benchmark and tests read it).
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_intro_passes() {
    return adintro::CompletedPasses();
}
