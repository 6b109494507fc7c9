// adintro in a web page. The page calls tavik_intro_start once the module is loaded; from
// then on the web host's frame loop (platform/web/web_pacing.h) runs the intro's passes that
// are due on the retrace clock, two retraces each, and shows the frame the last of them left.
// Escape (read by the pass, as on the PC) leaves the credit line on the text screen and ends
// the intro; with a pass limit the intro stops after that many passes and holds the frame, as
// a still does. Either way the page then hears that the program has ended.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>

#include "adintro/intro.h"
#include "platform/host.h"
#include "platform/web/web_host.h"
#include "platform/web/web_pacing.h"

namespace {

constexpr int kExitStatus = 0;
constexpr std::int64_t kRetracesPerPass = 2;
constexpr int kNoPassLimit = -1;

pc::Machine machine;
pc::WebHost host;
int passLimit = kNoPassLimit;
std::array<std::uint8_t, pc::kFrameRgbaBytes> stillRgba{};

bool LimitReached() {
    return passLimit != kNoPassLimit && adintro::CompletedPasses() >= passLimit;
}

pc::PassOutcome RunIntroPass() {
    adintro::RunPass();
    if (adintro::keyCode == adintro::kEscapeCode) {
        adintro::ShowCreditLine();
        return pc::PassOutcome::Ended;
    }
    return LimitReached() ? pc::PassOutcome::Held : pc::PassOutcome::Going;
}

constexpr pc::PacedProgram kIntro{kRetracesPerPass, RunIntroPass, kExitStatus};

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
    pc::StartPageLoop(host, machine, kIntro, LimitReached());
}

// Passes of the frame loop run so far (the page's benchmark and tests read it).
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_intro_passes() {
    return adintro::CompletedPasses();
}

// The board's message as the scroller shows it (a counted string: byte 0 the length), for
// the page's text of the intro.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* tavik_intro_message() {
    return adintro::scrollMessage.data();
}

// The frame as the passes run so far left it, in RGBA (the page's Still): the page calls
// between animation frames, when the program is always between two passes, so this is the
// picture adintro --screenshot --passes N writes, N being tavik_intro_passes(). 0 when the
// screen is not in graphics mode.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* tavik_intro_still() {
    if (machine.vga.mode != pc::kModeGraphics) return nullptr;
    pc::RenderFrameRgba(machine.vga, stillRgba);
    return stillRgba.data();
}
