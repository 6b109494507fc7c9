// The credit line through the row encoder, written to stdout in one write.
#include "exit_credit.h"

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
    EncodeCreditLine(text, TerminalColourTier(), creditBytes);
    tty::Write(creditBytes.View());
}

} // namespace pc
