// TerminalHost: presents, waits and reads keys through tty.h; one frame buffer, no allocation.
#include "terminal_host.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>

#include "platform/kit/clocks.h"
#include "platform/kit/keyboard_feed.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/tty.h"

namespace pc {

namespace {

FrameBytes frame;

} // namespace

TerminalHost::TerminalHost() = default;

bool TerminalHost::Open(std::string& error) {
    options_.colourTier = TerminalColourTier();
    options_.charset = RunCharset(Profile::Xterm);
    options_.eraseKeepsBackground =
        EraseKeepsBackgroundFromEnvironment(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
    ForgetShownTerminal(shown_);
    return tty::Open(error);
}

std::int64_t TerminalHost::InputTimeout() const {
    const std::int64_t deadline = KeyDecoderDeadline(decoder_);
    if (deadline < 0) return tty::kWaitForever;
    const std::int64_t left = deadline - MonotonicNanoseconds();
    return left > 0 ? left : 0;
}

void TerminalHost::ActOnEvents(unsigned events) {
    // After a stop or a size change the terminal may have moved, cut or lost cells.
    if ((events & (tty::kEventResume | tty::kEventResize)) != 0) ForgetShownTerminal(shown_);
}

// Reads no more than the keyboard buffer can take: one keystroke per byte read, plus what the
// decoder's pending bytes may still give (a sequence taken apart, an Escape the timeout
// settles). The rest waits in the tty.
void TerminalHost::TakeInput(Machine& machine) {
    const int room = kKeyboardBufferSize - machine.keyboard.count - 1 -
                     static_cast<int>(KeyDecoderBacklog(decoder_));
    if (room < 0) return;
    std::uint8_t bytes[kMaxFeedBytes];
    const std::size_t capacity = std::min(static_cast<std::size_t>(room), kMaxFeedBytes);
    const std::size_t size = capacity > 0 ? tty::Read(bytes, capacity) : 0;
    FeedKeyboard(decoder_, bytes, size, options_.charset, MonotonicNanoseconds(), machine);
}

// The rows the terminal can show of the screen as it is now; waits while it can show none.
int TerminalHost::WaitUntilLargeEnough(Machine& machine) {
    bool noticeShown = false;
    for (;;) {
        const tty::WindowExtent size = tty::WindowSize();
        const int rows = RowsToShow(machine.text, size.columns, size.rows);
        if (rows > 0) return rows;
        if (!noticeShown) {
            // 80x24 is enough while row 25 is empty.
            tty::ShowSizeNotice(kTextColumns,
                                LastRowInUse(machine.text) ? kTextRows : kTextRows - 1);
            ForgetShownTerminal(shown_);
            noticeShown = true;
        }
        const bool room = machine.keyboard.count < kKeyboardBufferSize - 1;
        const unsigned events = tty::Wait(InputTimeout(), room);
        if ((events & (tty::kEventInput | tty::kEventTimeout)) != 0) TakeInput(machine);
        if ((events & (tty::kEventResize | tty::kEventResume)) != 0) noticeShown = false;
    }
}

void TerminalHost::Present(Machine& machine) {
    ActOnEvents(tty::Service());
    options_.shownRows = WaitUntilLargeEnough(machine);
    frame.Clear();
    EncodeFrame(machine.text, shown_, options_, frame);
    if (frame.overflowed) {
        ForgetShownTerminal(shown_); // cannot happen at 80x25; repaint next time if it does
    }
    if (frame.size > 0) tty::Write(frame.View());
}

void TerminalHost::WaitForKeystroke(Machine& machine) {
    TakeInput(machine);
    Present(machine);
    while (!KeystrokeWaiting(machine)) {
        const unsigned events = tty::Wait(InputTimeout());
        if ((events & (tty::kEventInput | tty::kEventTimeout)) != 0) TakeInput(machine);
        if ((events & (tty::kEventResize | tty::kEventResume)) != 0) {
            ActOnEvents(events);
            Present(machine);
        }
    }
}

void TerminalHost::PollKeyboard(Machine& machine) {
    ActOnEvents(tty::Service());
    TakeInput(machine);
}

void TerminalHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    std::int64_t now = MonotonicNanoseconds();
    const std::int64_t deadline = NextRetraceDeadline(clock_, now);
    while ((now = MonotonicNanoseconds()) < deadline) {
        const unsigned events = tty::Wait(deadline - now);
        if ((events & tty::kEventInput) != 0) TakeInput(machine);
        ActOnEvents(events);
    }
    TakeInput(machine); // settles a lone Escape whose time has come
    ++machine.vga.retraceCount;
}

void TerminalHost::VideoModeChanged(Machine& machine) {
    (void)machine;
    ForgetShownTerminal(shown_);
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
    frame.Clear();
    EncodeTextRows(machine.text, rows, options_.colourTier, frame, options_.charset);
    tty::Write(frame.View());
    std::exit(status);
}

} // namespace pc
