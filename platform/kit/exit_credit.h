// What a host leaves on the user's terminal when the program ends: a host with a display of
// its own (window, pixel terminal) the top text row, the intro's credit, in its colours; the
// terminal host, and appgen's window, the closing rows (the banner and the "Saved as" line).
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

// The closing rows: those above the cursor, and the cursor's own row when text stands left of
// it.
int ClosingRowCount(const TextScreen& text);

// The closing rows in this tier and charset, appended to out.
void EncodeClosingRows(const TextScreen& text, ColourTier tier, Charset charset, FrameBytes& out);

// The closing rows in the run's tier and the terminal's charset to stdout, in one write.
void PrintClosingRows(const TextScreen& text);

} // namespace pc
