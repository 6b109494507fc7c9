// TerminalHost: the text presenter (text_presenter.h) over the tty (tty.h); what is the
// terminal's own is here: the colour tier, charset and erase rule of the run, the tty's
// events, the retrace pacing and the closing rows left on the user's screen.
#include "terminal_host.h"

#include <cstdlib>
#include <fcntl.h>

#include "platform/kit/clocks.h"
#include "platform/kit/escapes.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/signals.h"
#include "platform/kit/tty.h"

namespace pc {

namespace {

unsigned LinkEvents(unsigned ttyEvents) {
    unsigned events = 0;
    if ((ttyEvents & tty::kEventInput) != 0) events |= kLinkInput;
    if ((ttyEvents & tty::kEventTimeout) != 0) events |= kLinkTimeout;
    if ((ttyEvents & (tty::kEventResize | tty::kEventResume)) != 0) events |= kLinkResized;
    return events;
}

} // namespace

TerminalHost::TerminalHost() = default;

bool TerminalHost::Open(std::string& error) {
    EncoderOptions& options = presenter_.Options();
    options.colourTier = TerminalColourTier();
    options.charset = RunCharset(Profile::Xterm);
    options.eraseKeepsBackground =
        EraseKeepsBackgroundFromEnvironment(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
    options.abilities = AbilitiesFromEnvironment();
    presenter_.Forget();
    tty::UseAbilities(options.abilities);
    return tty::Open(error);
}

unsigned TerminalHost::Wait(Machine& machine, std::int64_t decoderDeadline, bool watchInput) {
    (void)machine;
    const std::int64_t timeout = signals::TimeUntil(decoderDeadline, MonotonicNanoseconds());
    return LinkEvents(tty::Wait(timeout, watchInput));
}

std::size_t TerminalHost::Read(Machine& machine, std::uint8_t* bytes, std::size_t capacity) {
    (void)machine;
    return tty::Read(bytes, capacity);
}

void TerminalHost::Write(std::string_view bytes) {
    // Once the terminal has answered, a frame may hold a synchronized update: the restore
    // ends one from before the first such frame goes out.
    const TerminalAbilities& abilities = presenter_.Options().abilities;
    if (abilities.synchronizedUpdates && !ttyKnowsUpdates_) {
        tty::UseAbilities(abilities);
        ttyKnowsUpdates_ = true;
    }
    tty::Write(bytes);
}

TerminalExtent TerminalHost::Size() {
    const tty::WindowExtent size = tty::WindowSize();
    return {size.columns, size.rows};
}

void TerminalHost::ShowSizeNotice(int neededColumns, int neededRows) {
    tty::ShowSizeNotice(neededColumns, neededRows);
}

void TerminalHost::ActOnEvents(unsigned events) {
    // After a stop or a size change the terminal may have moved, cut or lost cells.
    if ((events & (tty::kEventResume | tty::kEventResize)) != 0) presenter_.Forget();
}

void TerminalHost::Present(Machine& machine) {
    ActOnEvents(tty::Service());
    presenter_.Present(machine);
}

void TerminalHost::WaitForKeystroke(Machine& machine) {
    presenter_.TakeInput(machine, true);
    Present(machine);
    while (!KeystrokeWaiting(machine)) {
        const unsigned events = Wait(machine, presenter_.DecoderDeadline(), true);
        presenter_.ActOn(machine, events);
        if ((events & kLinkResized) != 0) {
            presenter_.Forget();
            Present(machine);
        }
    }
}

void TerminalHost::PollKeyboard(Machine& machine) {
    ActOnEvents(tty::Service());
    presenter_.TakeInput(machine, true);
}

void TerminalHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    std::int64_t now = MonotonicNanoseconds();
    const std::int64_t deadline = NextRetraceDeadline(clock_, now);
    while ((now = MonotonicNanoseconds()) < deadline) {
        const unsigned events = tty::Wait(deadline - now);
        if ((events & tty::kEventInput) != 0) presenter_.TakeInput(machine, true);
        ActOnEvents(events);
    }
    presenter_.TakeInput(machine, true); // settles a lone Escape whose time has come
    ++machine.vga.retraceCount;
}

void TerminalHost::VideoModeChanged(Machine& machine) {
    (void)machine;
    presenter_.Forget();
}

DosTime TerminalHost::ReadClock() {
    return LocalDosTime();
}

int TerminalHost::FileDirectory() {
    return AT_FDCWD;
}

void TerminalHost::EndProcess(Machine& machine, int status) {
    tty::Close();
    // The rows above the cursor, and the cursor's own row when text stands left of it.
    int rows = machine.text.cursorRow - 1;
    if (machine.text.cursorColumn > 1) ++rows;
    FrameBytes& frame = presenter_.Frame();
    frame.Clear();
    const EncoderOptions& options = presenter_.Options();
    // Without a screen of its own the run's last page is still on the user's screen: the rows
    // go at the top of a cleared one, as the program's final clear left them.
    if (!options.abilities.alternateScreen) {
        frame.Append(escapes::kResetAttributes);
        frame.Append(escapes::kClearScreen);
        frame.Append(escapes::kCursorHome);
    }
    EncodeTextRows(machine.text, rows, options.colourTier, frame, options.charset);
    tty::Write(frame.View());
    std::exit(status);
}

} // namespace pc
