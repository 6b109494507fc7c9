// The emulated PC in a real terminal, locally or over SSH: the kit's text presenter
// (text_presenter.h) over the tty (tty.h).
//
// What the presenter does for it: at every key wait (and every retrace) the text screen is
// diffed against what the terminal shows and the changes go out in one write; the room rule
// (80x25 at the top left, 80x24 while row 25 is not in use, else the tty's size notice until
// the screen fits, then a full redraw); input read only while the keyboard buffer has room,
// through the key decoder on the real clock. What is the terminal's own stays here: the run's
// colour tier (colour.h), charset (output_profile.h: UTF-8, or CP437 bytes with
// --charset=cp437, whose typed bytes come back as CP437 too) and erase rule, the tty's size
// and resume events, the retrace pacing and the closing rows left on the user's screen. The
// tty itself (raw mode, terminfo, the alternate screen, signals through signals.h, restore on
// every way out) is tty.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/text_presenter.h"

namespace pc {

class TerminalHost final : public Host, private TextLink {
  public:
    TerminalHost();
    // Fails (false + one-line reason) when stdin or stdout is not a terminal. Otherwise enters
    // raw mode, the alternate screen, installs the signal handling and draws nothing yet.
    bool Open(std::string& error);

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override;
    void WaitForRetrace(Machine& machine) override;
    void VideoModeChanged(Machine& machine) override;
    DosTime ReadClock() override;
    int FileDirectory() override;
    // Restores the terminal, prints the text screen's rows above the cursor (the final
    // banner) on the user's screen in their colours, resets the colour and exits.
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    // The link the presenter works through: the tty.
    unsigned Wait(Machine& machine, std::int64_t decoderDeadline, bool watchInput) override;
    std::size_t Read(Machine& machine, std::uint8_t* bytes, std::size_t capacity) override;
    void Write(std::string_view bytes) override;
    TerminalExtent Size() override;
    void ShowSizeNotice(int neededColumns, int neededRows) override;

    void Present(Machine& machine);
    void ActOnEvents(unsigned events);

    TextPresenter presenter_{*this, 1};
    RetraceClock clock_{};
    bool ttyKnowsUpdates_ = false; // the tty was told of the terminal's synchronized updates
};

} // namespace pc
