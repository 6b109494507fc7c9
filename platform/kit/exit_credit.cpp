// The credit line and the closing rows through the row encoder, written to stdout in one
// write.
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

int ClosingRowCount(const TextScreen& text) {
    int rows = text.cursorRow - 1;
    if (text.cursorColumn > 1) ++rows;
    return rows;
}

void EncodeClosingRows(const TextScreen& text, ColourTier tier, Charset charset, FrameBytes& out) {
    EncodeTextRows(text, ClosingRowCount(text), tier, out, charset);
}

void PrintClosingRows(const TextScreen& text) {
    creditBytes.Clear();
    EncodeClosingRows(text, TerminalColourTier(), RunCharset(Profile::Xterm), creditBytes);
    tty::Write(creditBytes.View());
}

} // namespace pc
