// The credit line through the row encoder, written to stdout in one write.
#include "exit_credit.h"

#include "escapes.h"
#include "tty.h"

namespace pc {

namespace {

FrameBytes creditBytes;

} // namespace

void EncodeCreditLine(const TextScreen& text, ColourTier tier, FrameBytes& out) {
    EncodeTextRows(text, 1, tier, out);
}

void PrintCreditLine(const TextScreen& text) {
    creditBytes.Clear();
    // A terminal without a screen of its own still shows the last frame: the line goes at
    // the top of a cleared screen.
    if (!tty::Abilities().alternateScreen) {
        creditBytes.Append(escapes::kResetAttributes);
        creditBytes.Append(escapes::kClearScreen);
        creditBytes.Append(escapes::kCursorHome);
    }
    EncodeCreditLine(text, TerminalColourTier(), creditBytes);
    tty::Write(creditBytes.View());
}

} // namespace pc
