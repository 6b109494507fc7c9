// Pixel terminal host on the tty module: raw mode, alternate screen, signals and restore
// come from there; this file paces, presents and reads keys.
//
// Pacing: the virtual retrace clock decides, never the terminal. At every retrace the newest
// frame's view cells are built, the cells that changed are encoded into one buffer inside a
// synchronized update, and the buffer goes out as far as the terminal takes it without
// waiting. While a frame is still going out, the retraces that come are not presented (their
// frames are skipped); the first retrace after it is through presents the frame of that
// moment. So a slow link shows fewer frames, and the intro keeps the VGA's pace.
//
// Between retraces the host sleeps in poll() until the next absolute deadline, sending the
// rest of a frame as the terminal takes it, taking keys (through the terminal key decoder,
// which settles a lone ESC after a short quiet time) and resizes as they come. Input that
// waits when the intro starts is read before the first pass, and an ESC at its end is the
// Escape key at once. A terminal below 80x24 shows a notice instead of the picture until it
// grows. Colours come in the run's tier: 24-bit, 256, 16 or 8 (see pixel_view.h).
#include "pixel_terminal_host.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "pixel_view.h"
#include "platform/kit/clocks.h"
#include "platform/kit/colour.h"
#include "platform/kit/escapes.h"
#include "platform/kit/exit_credit.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/keyboard_feed.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/terminal_abilities.h"
#include "platform/kit/tty.h"

namespace pc {

namespace {

// DECAWM: autowrap off while the picture is up, so a cell in the last column never scrolls.
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";

class PixelTerminalHost final : public Host {
  public:
    PixelTerminalHost() {
        view_.tier = TerminalColourTier();
        Resize();
    }
    ~PixelTerminalHost() override { tty::Close(); }

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override;
    void WaitForRetrace(Machine& machine) override;
    void VideoModeChanged(Machine& machine) override;
    DosTime ReadClock() override { return LocalDosTime(); }
    int FileDirectory() override { return AT_FDCWD; }
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    void Resize();
    void Present(const Machine& machine);
    void Send();
    bool Sending() const { return sent_ < out_.size; }
    void HandleEvents(Machine& machine, unsigned events);
    void TakeInput(Machine& machine);
    void Feed(Machine& machine, const std::uint8_t* bytes, std::size_t count, std::int64_t now);
    void SettleEscape(Machine& machine);
    std::int64_t WakeTime(std::int64_t deadline) const;

    PixelView view_{};
    PixelFrameBuffer out_{}; // the frame going out
    std::size_t sent_ = 0;   // of it, the bytes the terminal has taken
    KeyDecoder decoder_{};
    RetraceClock clock_{};
    bool noticeShown_ = false;
    bool startInputTaken_ = false;
};

void PixelTerminalHost::Resize() {
    const tty::WindowExtent size = tty::WindowSize();
    ResizePixelView(view_, size.columns, size.rows);
    noticeShown_ = false;
}

// Skipped while the last frame is still going out: the terminal is behind.
void PixelTerminalHost::Present(const Machine& machine) {
    if (Sending()) return;
    if (!PixelViewFits(view_.terminalColumns, view_.terminalRows)) {
        if (!noticeShown_) tty::ShowSizeNotice(kSmallestColumns, kSmallestRows);
        noticeShown_ = true;
        return;
    }
    if (machine.vga.mode != kModeGraphics) return;
    BuildPixelCells(view_, machine.vga);
    out_.Clear();
    sent_ = 0;
    out_.Append(escapes::kBeginSynchronizedUpdate);
    if (EncodePixelCells(view_, out_) == 0) {
        out_.Clear();
        return;
    }
    out_.Append(escapes::kEndSynchronizedUpdate);
    if (out_.overflowed) view_.repaint = true; // cannot happen at 2 MB; repaint rather than smear
    Send();
}

void PixelTerminalHost::Send() {
    sent_ += tty::WriteSome(std::string_view(out_.bytes + sent_, out_.size - sent_));
}

// Decodes bytes that arrived at `now` (none: only time passes) into the keyboard buffer.
void PixelTerminalHost::Feed(Machine& machine, const std::uint8_t* bytes, std::size_t count,
                             std::int64_t now) {
    FeedKeyboard(decoder_, bytes, count, Charset::Utf8, now, machine);
}

void PixelTerminalHost::TakeInput(Machine& machine) {
    std::array<std::uint8_t, kMaxFeedBytes> bytes{};
    for (;;) {
        const std::size_t count = tty::Read(bytes.data(), bytes.size());
        if (count == 0) return;
        Feed(machine, bytes.data(), count, MonotonicNanoseconds());
    }
}

// A lone ESC becomes the Escape key once its quiet time has passed.
void PixelTerminalHost::SettleEscape(Machine& machine) {
    const std::int64_t due = KeyDecoderDeadline(decoder_);
    const std::int64_t now = MonotonicNanoseconds();
    if (due >= 0 && now >= due) Feed(machine, nullptr, 0, now);
}

// The earlier of the deadline and the moment a pending ESC settles.
std::int64_t PixelTerminalHost::WakeTime(std::int64_t deadline) const {
    const std::int64_t due = KeyDecoderDeadline(decoder_);
    return due >= 0 && (deadline < 0 || due < deadline) ? due : deadline;
}

void PixelTerminalHost::HandleEvents(Machine& machine, unsigned events) {
    if ((events & tty::kEventOutput) != 0) Send();
    if ((events & tty::kEventResize) != 0) Resize();
    if ((events & tty::kEventResume) != 0) {
        view_.repaint = true;
        noticeShown_ = false;
    }
    if ((events & tty::kEventInput) != 0) TakeInput(machine);
}

// Before the first pass: what was typed during start-up has all arrived, so an ESC at its end
// has nothing more to wait for.
void PixelTerminalHost::VideoModeChanged(Machine& machine) {
    if (!startInputTaken_) {
        startInputTaken_ = true;
        TakeInput(machine);
        const std::int64_t due = KeyDecoderDeadline(decoder_);
        if (due >= 0) Feed(machine, nullptr, 0, due);
    }
    Present(machine);
}

void PixelTerminalHost::PollKeyboard(Machine& machine) {
    HandleEvents(machine, tty::Service());
    TakeInput(machine);
    SettleEscape(machine);
}

void PixelTerminalHost::WaitForKeystroke(Machine& machine) {
    Present(machine);
    PollKeyboard(machine);
    while (!KeystrokeWaiting(machine)) {
        const std::int64_t wake = WakeTime(-1);
        const std::int64_t now = MonotonicNanoseconds();
        const std::int64_t timeout =
            wake < 0 ? tty::kWaitForever : std::max<std::int64_t>(0, wake - now);
        HandleEvents(machine, tty::Wait(timeout, true, Sending()));
        SettleEscape(machine);
        Present(machine);
    }
}

// Presents every retrace the terminal keeps up with, then waits for the next deadline.
void PixelTerminalHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    std::int64_t now = MonotonicNanoseconds();
    const std::int64_t deadline = NextRetraceDeadline(clock_, now);
    // Wake for the terminal, keys and resizes on the way; return at the deadline.
    while (now < deadline) {
        const std::int64_t timeout = std::max<std::int64_t>(0, WakeTime(deadline) - now);
        HandleEvents(machine, tty::Wait(timeout, true, Sending()));
        SettleEscape(machine);
        now = MonotonicNanoseconds();
    }
    PollKeyboard(machine);
    ++machine.vga.retraceCount;
}

void PixelTerminalHost::EndProcess(Machine& machine, int status) {
    tty::Close();
    PrintCreditLine(machine.text);
    std::exit(status);
}

} // namespace

std::unique_ptr<Host> OpenPixelTerminalHost(std::string& error) {
    tty::SetEnterSequence(std::string(escapes::kHideCursor) + std::string(kAutowrapOff));
    tty::SetLeaveSequence(kAutowrapOn);
    // The alternate screen only where the terminal has one; the rest as every pixel terminal.
    TerminalAbilities abilities = kFullAbilities;
    abilities.alternateScreen = AbilitiesFromEnvironment().alternateScreen;
    tty::UseAbilities(abilities);
    if (!tty::Open(error)) return nullptr;
    return std::make_unique<PixelTerminalHost>();
}

} // namespace pc
