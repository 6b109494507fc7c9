// TextPresenter: the room rule, one frame per present, input bounded by the keyboard buffer.
// Fixed buffers, no allocation; the frame buffer is the presenter's own.
#include "text_presenter.h"

#include <algorithm>

#include "clocks.h"
#include "escapes.h"
#include "keyboard_feed.h"

namespace pc {

TextPresenter::TextPresenter(TextLink& link, std::int64_t decoderClockDivisor,
                             InputOverflow overflow)
    : link_(link), decoderClockDivisor_(decoderClockDivisor > 0 ? decoderClockDivisor : 1),
      overflow_(overflow) {}

void TextPresenter::Forget() {
    ForgetShownTerminal(shown_);
}

// The decoder's deadline is on its own clock: the first real moment whose decoder time
// reaches it.
std::int64_t TextPresenter::DecoderDeadline() const {
    const std::int64_t deadline = KeyDecoderDeadline(decoder_);
    return deadline < 0 ? kNoDeadline : deadline * decoderClockDivisor_;
}

// One keystroke per byte read at most, plus what the decoder's pending bytes may still give
// (a sequence taken apart, an Escape the timeout settles); the rest waits in the link. With
// overflow dropped, a full read each time, PushKeystroke dropping what finds no room.
std::size_t TextPresenter::TakeInput(Machine& machine, bool mayRead) {
    int room = kKeyboardBufferSize - machine.keyboard.count - 1 -
               static_cast<int>(KeyDecoderBacklog(decoder_));
    if (overflow_ == InputOverflow::Dropped) room = static_cast<int>(kMaxFeedBytes);
    if (room < 0) return 0;
    std::uint8_t bytes[kMaxFeedBytes];
    const std::size_t capacity = std::min(static_cast<std::size_t>(room), kMaxFeedBytes);
    const std::size_t size = mayRead && capacity > 0 ? link_.Read(machine, bytes, capacity) : 0;
    const std::int64_t decoderNow = MonotonicNanoseconds() / decoderClockDivisor_;
    const std::size_t keystrokes =
        FeedKeyboard(decoder_, bytes, size, options_.charset, decoderNow, machine);
    TakeAnswers();
    return keystrokes;
}

// From the frame after the terminal's answer on, large frames are synchronized.
void TextPresenter::TakeAnswers() {
    if ((decoder_.answers & kAnswerSynchronizedUpdates) != 0)
        options_.abilities.synchronizedUpdates = true;
}

// The DECRQM query rides at the end of the first frame that goes out; nothing waits for the
// answer (the decoder takes it whenever it comes).
void TextPresenter::AskOnce() {
    if (asked_ || options_.profile != Profile::Xterm || !options_.abilities.askSynchronizedUpdates)
        return;
    frame_.Append(escapes::kRequestSynchronizedUpdateMode);
    asked_ = true;
}

// With overflow dropped the link is always read; otherwise only while the buffer has room.
bool TextPresenter::MayWaitForInput(const Machine& machine) const {
    return overflow_ == InputOverflow::Dropped || machine.keyboard.count < kKeyboardBufferSize - 1;
}

void TextPresenter::ActOn(Machine& machine, unsigned events) {
    std::size_t keystrokes = 0;
    if ((events & (kLinkInput | kLinkTimeout)) != 0)
        keystrokes = TakeInput(machine, (events & kLinkInput) != 0);
    link_.TookInput(machine, keystrokes);
}

int TextPresenter::WaitUntilLargeEnough(Machine& machine) {
    bool noticeShown = false;
    for (;;) {
        const TerminalExtent size = link_.Size();
        const int rows = RowsToShow(machine.text, size.columns, size.rows);
        if (rows > 0) return rows;
        if (!noticeShown) {
            // 80x24 is enough while row 25 is empty.
            link_.ShowSizeNotice(kTextColumns,
                                 LastRowInUse(machine.text) ? kTextRows : kTextRows - 1);
            Forget();
            noticeShown = true;
        }
        // A full keyboard buffer leaves the input where it is, unless overflow is dropped.
        const unsigned events = link_.Wait(machine, DecoderDeadline(), MayWaitForInput(machine));
        ActOn(machine, events);
        const bool reported = link_.SizeReported();
        if ((events & kLinkResized) != 0 || reported) noticeShown = false;
    }
}

void TextPresenter::Present(Machine& machine) {
    Present(machine, machine.text);
}

void TextPresenter::Present(Machine& machine, const TextScreen& screen) {
    options_.shownRows = WaitUntilLargeEnough(machine);
    frame_.Clear();
    EncodeFrame(screen, shown_, options_, frame_);
    // Cannot happen at 80x25; the next frame draws everything if it does.
    if (frame_.overflowed) Forget();
    if (!frame_.overflowed) AskOnce();
    if (frame_.size > 0) link_.Write(frame_.View());
}

} // namespace pc
