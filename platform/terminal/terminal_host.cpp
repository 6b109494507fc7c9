// TerminalHost: presents, waits and reads keys through tty.h; one frame buffer, no allocation.
#include "terminal_host.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>

#include "platform/kit/tty.h"

namespace pc {

namespace {

// 25.175 MHz dot clock, 800 x 449 dots a frame: retrace n ends n * 14,368,000,000 / 1007 ns
// after the first (359,200 dots / 25,175,000 Hz, reduced).
constexpr std::int64_t kRetraceNumerator = 14'368'000'000;
constexpr std::int64_t kRetraceDenominator = 1007;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosecondsPerHundredth = 10'000'000;

FrameBytes frame;

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

std::int64_t RetraceOffset(std::int64_t index) {
    return index * kRetraceNumerator / kRetraceDenominator;
}

bool LargeEnough(const tty::WindowExtent& extent) {
    // 0 x 0: the size cannot be asked (some serial lines); draw and hope.
    if (extent.columns == 0 && extent.rows == 0) return true;
    return extent.columns >= kTextColumns && extent.rows >= kTextRows;
}

} // namespace

TerminalHost::TerminalHost() = default;

bool TerminalHost::Open(std::string& error) {
    options_.colourMode = ColourModeFromEnvironment(std::getenv("COLORTERM"));
    options_.eraseKeepsBackground =
        EraseKeepsBackgroundFromEnvironment(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
    ForgetShownTerminal(shown_);
    return tty::Open(error);
}

std::int64_t TerminalHost::InputTimeout() const {
    const std::int64_t deadline = KeyDecoderDeadline(decoder_);
    if (deadline < 0) return tty::kWaitForever;
    const std::int64_t left = deadline - Now();
    return left > 0 ? left : 0;
}

void TerminalHost::ActOnEvents(unsigned events) {
    // After a stop or a size change the terminal may have moved, cut or lost cells.
    if ((events & (tty::kEventResume | tty::kEventResize)) != 0) ForgetShownTerminal(shown_);
}

// Reads no more than the keyboard buffer can take (one keystroke per byte, plus one for an
// Escape the timeout settles); the rest waits in the tty.
void TerminalHost::TakeInput(Machine& machine) {
    const int room = kKeyboardBufferSize - machine.keyboard.count - 1;
    if (room <= 0) return;
    std::uint8_t bytes[kMaxFeedBytes];
    const std::size_t capacity = static_cast<std::size_t>(room) < kMaxFeedBytes
                                     ? static_cast<std::size_t>(room)
                                     : kMaxFeedBytes;
    const std::size_t size = tty::Read(bytes, capacity);
    DecodedKeys keys;
    DecodeKeys(decoder_, bytes, size, Now(), keys);
    for (std::size_t i = 0; i < keys.count; ++i) PushKeystroke(machine, keys.keys[i]);
}

void TerminalHost::WaitUntilLargeEnough(Machine& machine) {
    bool noticeShown = false;
    while (!LargeEnough(tty::WindowSize())) {
        if (!noticeShown) {
            tty::ShowSizeNotice(kTextColumns, kTextRows);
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
    WaitUntilLargeEnough(machine);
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
    std::int64_t now = Now();
    if (retraceIndex_ == 0) retraceStart_ = now;
    ++retraceIndex_;
    std::int64_t deadline = retraceStart_ + RetraceOffset(retraceIndex_);
    if (now - deadline > RetraceOffset(1)) {
        // Far behind (stopped, or a slow terminal): start counting again from now.
        retraceStart_ = now;
        retraceIndex_ = 0;
        deadline = now;
    }
    while ((now = Now()) < deadline) {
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
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    DosTime time;
    time.hours = static_cast<std::uint8_t>(local.tm_hour);
    time.minutes = static_cast<std::uint8_t>(local.tm_min);
    time.seconds = static_cast<std::uint8_t>(local.tm_sec);
    time.hundredths = static_cast<std::uint8_t>(now.tv_nsec / kNanosecondsPerHundredth);
    return time;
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
    EncodeTextRows(machine.text, rows, options_.colourMode, frame);
    tty::Write(frame.View());
    std::exit(status);
}

} // namespace pc
