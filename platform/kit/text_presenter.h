// The text screen presented on a character terminal, for the terminal host and the BBS host:
// the room rule, presenting by diff in one write, and key input into the keyboard buffer.
//
// Room: the 80x25 screen sits at the top left of a larger terminal; one of 80x24 shows rows
// 1-24 while row 25 is not in use (RowsToShow). A smaller one, or a 24-row one while row 25 is
// in use, gets the host's size notice, drawn again after every size change, and the presenter
// waits (keys typed meanwhile are taken while the keyboard buffer has room) until the screen
// fits; then everything is drawn again. A link whose input carries the size reports and
// negotiation too (telnet) is read always, whatever the keyboard buffer holds, the keys beyond
// the buffer dropped as the BIOS dropped them (InputOverflow::Dropped); a tty keeps them.
// Present: what the terminal shows (ShownTerminal) against the machine's screen, the changes
// encoded into the presenter's frame (screen_encoder.h) and handed to the link in one write;
// the first frame ends with the DECRQM query for synchronized updates when the options'
// abilities ask it (terminal_abilities.h), and a positive answer, taken out of the input by
// the key decoder whenever it comes, turns them on for the frames after.
// Input: no more bytes read than the keyboard buffer can take (one keystroke per byte, plus
// what the decoder's pending bytes may still give; with overflow dropped, a full read), through
// the key decoder on a clock the host may slow down (a network delivers escape sequences in
// pieces), fed the time alone when nothing came, which settles a lone Escape.
//
// The host is the link: how to wait, read, write, what size the terminal is and what the size
// notice looks like. Raw mode, terminfo, telnet, signals and time limits stay in the hosts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "key_decoder.h"
#include "screen_encoder.h"

namespace pc {

// What TextLink::Wait reports.
inline constexpr unsigned kLinkInput = 1u;   // bytes to read
inline constexpr unsigned kLinkTimeout = 2u; // the time ran out: feed the decoder the time
inline constexpr unsigned kLinkResized = 4u; // the size may have changed, or the screen was lost

inline constexpr std::int64_t kNoDeadline = -1;

struct TerminalExtent {
    int columns = 0;
    int rows = 0;
};

class TextLink {
  public:
    virtual ~TextLink() = default;
    // Waits for input, an event or the decoder's deadline (monotonic nanoseconds, kNoDeadline
    // for none; the host may wake earlier for deadlines of its own). With watchInput false
    // input is left where it is. Returns kLink* bits.
    virtual unsigned Wait(Machine& machine, std::int64_t decoderDeadline, bool watchInput) = 0;
    // Takes what has arrived, at most capacity bytes, as key bytes in the run's charset.
    virtual std::size_t Read(Machine& machine, std::uint8_t* bytes, std::size_t capacity) = 0;
    virtual void Write(std::string_view bytes) = 0;
    virtual TerminalExtent Size() = 0;
    // Draws the notice that the terminal must be at least this big.
    virtual void ShowSizeNotice(int neededColumns, int neededRows) = 0;
    // Told after every input step how many keystrokes it gave; a host with time limits
    // checks them here.
    virtual void TookInput(Machine& machine, std::size_t keystrokes) {
        (void)machine;
        (void)keystrokes;
    }
    // True once after a size change that Read found (a window size report): the notice is
    // drawn again.
    virtual bool SizeReported() { return false; }
};

// What happens to input while the keyboard buffer is full, at a page or at the size notice.
enum class InputOverflow : std::uint8_t {
    StaysInLink, // not read: it waits in the link (a tty)
    Dropped,     // read, the keys the buffer cannot take dropped (a caller's connection)
};

class TextPresenter {
  public:
    // The decoder's clock is the monotonic clock divided by decoderClockDivisor.
    TextPresenter(TextLink& link, std::int64_t decoderClockDivisor,
                  InputOverflow overflow = InputOverflow::StaysInLink);

    EncoderOptions& Options() { return options_; }
    const EncoderOptions& Options() const { return options_; }
    // The frame buffer, also for a host's own writes between frames.
    FrameBytes& Frame() { return frame_; }
    ShownTerminal& Shown() { return shown_; }
    // The key decoder, for a host that asks the terminal something (a cursor-position report).
    KeyDecoder& Decoder() { return decoder_; }
    // What the terminal shows is unknown from now on: the next frame draws everything.
    void Forget();

    // Waits until the screen fits, then writes what changed in one write.
    void Present(Machine& machine);
    // The same with screen in place of the machine's (a host's copy of it with an overlay
    // row); the room rule still looks at the machine's.
    void Present(Machine& machine, const TextScreen& screen);
    // The rows the terminal can show of the screen now; waits (notice shown) while none.
    int WaitUntilLargeEnough(Machine& machine);
    // Moves input into the keyboard buffer, reading only when mayRead (then never more than
    // it takes, unless overflow is dropped), and feeds the decoder the time.
    // Returns the keystrokes pushed.
    std::size_t TakeInput(Machine& machine, bool mayRead);
    // Whether a wait watches the link's input: always with overflow dropped, else while the
    // keyboard buffer has room.
    bool MayWaitForInput(const Machine& machine) const;
    // Acts on a Wait's bits: input or a timeout is taken in.
    void ActOn(Machine& machine, unsigned events);
    // When (monotonic nanoseconds) the decoder must be fed again, or kNoDeadline.
    std::int64_t DecoderDeadline() const;

  private:
    void TakeAnswers();
    void AskOnce();

    TextLink& link_;
    std::int64_t decoderClockDivisor_ = 1;
    InputOverflow overflow_ = InputOverflow::StaysInLink;
    EncoderOptions options_{};
    ShownTerminal shown_{};
    KeyDecoder decoder_{};
    bool asked_ = false; // the DECRQM query for synchronized updates has gone out
    FrameBytes frame_;   // its bytes unset until a frame is written (byte_buffer.h)
};

} // namespace pc
