// What a host with a display of its own (window, pixel terminal) leaves on the user's
// terminal when the program ends: the top text row, in its colours.
//
// The row goes through the row encoder's EncodeTextRows, as appgen's closing lines do: CP437
// as UTF-8, a colour setting only where the attribute changes, every background sent (black
// as a real black, so the line stays readable on a light terminal), trailing blanks dropped,
// an SGR reset and CR LF at the end, so the shell prompt starts on the next line in the
// user's own colours. The colour tier is the run's (colour.h).
#pragma once

#include "platform/kit/screen_encoder.h"
#include "platform/pc.h"

namespace pc {

// The credit line (the top row) in this tier, appended to out.
void EncodeCreditLine(const TextScreen& text, ColourTier tier, FrameBytes& out);

// The credit line in the run's tier to stdout, in one write; at the top of a cleared screen
// when the tty's terminal has no alternate screen (tty::Abilities).
void PrintCreditLine(const TextScreen& text);

} // namespace pc
