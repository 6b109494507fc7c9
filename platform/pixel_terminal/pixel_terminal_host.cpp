// Pixel terminal host on the tty module: raw mode, alternate screen, signals and restore
// come from there; this file paces, presents and reads keys.
//
// Each present builds the view cells from the frame (pixel_view), encodes the cells that
// changed and hands them to the terminal in one write. Between presents the host sleeps in
// poll() until the next absolute retrace deadline, taking keys (through the terminal key
// decoder, which settles a lone ESC after a short quiet time) and resizes as they come.
// A terminal below 80x24 shows a notice instead of the picture until it grows. Colours are
// 24-bit when the run's tier is, else 256 (a 16-colour tier too: see pixel_view.h).
#include "pixel_terminal_host.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "pixel_view.h"
#include "platform/kit/colour.h"
#include "platform/kit/escapes.h"
#include "platform/kit/exit_credit.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/tty.h"

namespace pc {

namespace {

// DECAWM: autowrap off while the picture is up, so a cell in the last column never scrolls.
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// The picture goes out at every second retrace (35 writes/s): the stars move once per two
// retraces anyway, and it sends about 30% fewer bytes than every retrace (host_frame_bench).
constexpr std::uint64_t kRetracesPerPresent = 2;

class PixelTerminalHost final : public Host {
  public:
    PixelTerminalHost() {
        view_.tier = TerminalColourTier() == ColourTier::TrueColour ? ColourTier::TrueColour
                                                                    : ColourTier::Xterm256;
        Resize();
    }
    ~PixelTerminalHost() override { tty::Close(); }

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override;
    void WaitForRetrace(Machine& machine) override;
    void VideoModeChanged(Machine& machine) override { Present(machine); }
    DosTime ReadClock() override { return LocalDosTime(); }
    int FileDirectory() override { return AT_FDCWD; }
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    void Resize();
    void Present(const Machine& machine);
    void HandleEvents(Machine& machine, unsigned events);
    void TakeInput(Machine& machine);
    void SettleEscape(Machine& machine);
    std::int64_t WakeTime(std::int64_t deadline) const;

    PixelView view_{};
    PixelFrameBuffer out_{};
    KeyDecoder decoder_{};
    DecodedKeys decoded_{};
    RetraceClock clock_{};
    bool clockStarted_ = false;
    bool noticeShown_ = false;
};

void PixelTerminalHost::Resize() {
    const tty::WindowExtent size = tty::WindowSize();
    ResizePixelView(view_, size.columns, size.rows);
    noticeShown_ = false;
}

void PixelTerminalHost::Present(const Machine& machine) {
    if (!PixelViewFits(view_.terminalColumns, view_.terminalRows)) {
        if (!noticeShown_) tty::ShowSizeNotice(kSmallestColumns, kSmallestRows);
        noticeShown_ = true;
        return;
    }
    if (machine.vga.mode != kModeGraphics) return;
    BuildPixelCells(view_, machine.vga);
    out_.Clear();
    EncodePixelCells(view_, out_);
    if (out_.overflowed) view_.repaint = true; // cannot happen at 2 MB; repaint rather than smear
    if (out_.size > 0) tty::Write(out_.View());
}

void PixelTerminalHost::TakeInput(Machine& machine) {
    std::array<std::uint8_t, kMaxFeedBytes> bytes{};
    for (;;) {
        const std::size_t count = tty::Read(bytes.data(), bytes.size());
        if (count == 0) return;
        DecodeKeys(decoder_, bytes.data(), count, MonotonicNanoseconds(), decoded_);
        for (std::size_t i = 0; i < decoded_.count; ++i) PushKeystroke(machine, decoded_.keys[i]);
    }
}

// A lone ESC becomes the Escape key once its quiet time has passed.
void PixelTerminalHost::SettleEscape(Machine& machine) {
    const std::int64_t due = KeyDecoderDeadline(decoder_);
    const std::int64_t now = MonotonicNanoseconds();
    if (due < 0 || now < due) return;
    DecodeKeys(decoder_, nullptr, 0, now, decoded_);
    for (std::size_t i = 0; i < decoded_.count; ++i) PushKeystroke(machine, decoded_.keys[i]);
}

// The earlier of the deadline and the moment a pending ESC settles.
std::int64_t PixelTerminalHost::WakeTime(std::int64_t deadline) const {
    const std::int64_t due = KeyDecoderDeadline(decoder_);
    return due >= 0 && (deadline < 0 || due < deadline) ? due : deadline;
}

void PixelTerminalHost::HandleEvents(Machine& machine, unsigned events) {
    if ((events & tty::kEventResize) != 0) Resize();
    if ((events & tty::kEventResume) != 0) {
        view_.repaint = true;
        noticeShown_ = false;
    }
    if ((events & tty::kEventInput) != 0) TakeInput(machine);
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
        HandleEvents(machine, tty::Wait(wake < 0 ? tty::kWaitForever
                                                 : std::max<std::int64_t>(0, wake - now)));
        SettleEscape(machine);
        Present(machine);
    }
}

void PixelTerminalHost::WaitForRetrace(Machine& machine) {
    if (machine.vga.retraceCount % kRetracesPerPresent == 0 || view_.repaint) Present(machine);
    std::int64_t now = MonotonicNanoseconds();
    if (!clockStarted_) {
        StartRetraceClock(clock_, now);
        clockStarted_ = true;
    }
    const std::int64_t deadline = NextRetraceDeadline(clock_, now);
    // Wake for keys and resizes on the way; return at the deadline.
    while (now < deadline) {
        HandleEvents(machine, tty::Wait(std::max<std::int64_t>(0, WakeTime(deadline) - now)));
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
    if (!tty::Open(error)) return nullptr;
    return std::make_unique<PixelTerminalHost>();
}

} // namespace pc
