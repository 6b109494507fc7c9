// The 80x25 text screen to terminal bytes, as a pure function: cells in, bytes out, the model
// of what the terminal shows updated.
//
// ShownTerminal mirrors the terminal: the cells it displays, where its cursor is, which
// colours its pen has, whether its cursor shows. EncodeFrame compares the machine's screen
// with it and appends only what changed, choosing the shortest cursor movement (BS, CR, LF,
// CSI C, CUP, or rewriting the cells in between when they already look right) and the
// shortest colour change. Blank cells (0x00, 0x20, 0xFF) show only their background, so a
// blank whose foreground alone changed costs nothing.
//
// Colours go through colour.h in the tier of the options (8, 16, 256 or 24-bit); backgrounds
// are bits 4-6 of the attribute, the blink bit 7 is never set, so they are 40-47 in the 8- and
// 16-colour tiers alike. The 8-colour tier changes the pen as the ANSI-BBS profile does below
// (bright foregrounds as bold, SGR 0 to end them). A terminal of 24 rows shows rows
// 1-24 while row 25 is not in use (RowsToShow); row 25 then stays in the machine only.
//
// Glyphs go out in the options' charset, sequences in their profile (output_profile.h). In the
// ANSI-BBS profile colours are 16 with bright foregrounds as bold, the cursor moves by CUP, BS,
// CR, LF or rewritten cells only, blank runs to the end of a row are erased with EL, a repaint
// clears in light grey on black (so black blanks cost nothing), a write in column 80 leaves
// the cursor at an unknown place (the terminal wraps at once), and the bottom-right cell is
// only ever erased, never written, since writing it scrolls such a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_buffer.h"
#include "colour.h"
#include "output_profile.h"
#include "platform/pc.h"
#include "terminal_abilities.h"

namespace pc {

struct EncoderOptions {
    ColourTier colourTier = ColourTier::Ansi16;
    // The terminal erases in the pen's background colour (ECH fills with it), so runs of
    // blanks can be erased instead of written.
    bool eraseKeepsBackground = true;
    // Rows 1..shownRows are on the terminal (RowsToShow); the others are never written or
    // moved to.
    int shownRows = kTextRows;
    Charset charset = Charset::Utf8;
    Profile profile = Profile::Xterm;
    // The xterm profile's cursor shape and synchronized updates go out only when the
    // terminal has them (terminal_abilities.h).
    TerminalAbilities abilities = kFullAbilities;
};

struct ShownTerminal {
    std::array<std::uint8_t, kTextScreenBytes> cells{};
    bool cellsKnown = false; // false: the next frame repaints every cell
    int cellRows = 0;        // rows the known cells cover (the options' shownRows)
    int cursorColumn = 1;    // 1-based
    int cursorRow = 1;
    bool cursorKnown = false;
    // Row (0-based) whose last column was just written: the cursor waits there with a wrap
    // pending (or stands past column 80), so only CR gives a known position again. -1: none.
    int wrapRow = -1;
    std::uint8_t pen = 0; // attribute the terminal's SGR state draws in
    bool penKnown = false;
    bool cursorVisible = false;
    bool cursorStateKnown = false;
};

// A frame that repaints everything in 24-bit colour stays well inside this.
inline constexpr std::size_t kMaxFrameBytes = 128 * 1024;
using FrameBytes = ByteBuffer<kMaxFrameBytes>;

// Frames larger than this go inside a synchronized update (DEC mode 2026) on a terminal that
// has it, which then shows the new screen at once instead of row by row.
inline constexpr std::size_t kSynchronizedFrameBytes = 512;

// Forgets everything the terminal shows: the next frame clears and repaints.
void ForgetShownTerminal(ShownTerminal& shown);

// Appends the bytes that turn what the terminal shows into the screen.
void EncodeFrame(const TextScreen& screen, ShownTerminal& shown, const EncoderOptions& options,
                 FrameBytes& out);

// The reference a frame is measured against: every cell written, row by row, with a full
// colour setting wherever the attribute changes from the cell before.
void EncodeNaiveFrame(const TextScreen& screen, ColourTier tier, FrameBytes& out);
// The same in the options' tier, charset and profile.
void EncodeNaiveFrame(const TextScreen& screen, const EncoderOptions& options, FrameBytes& out);

// Rows 1..rowCount as plain lines for the user's own screen after the run: trailing blanks
// trimmed, colours as on the screen with every background sent (black too, so that the
// lines read the same on a light terminal), colours reset before each CR LF.
void EncodeTextRows(const TextScreen& screen, int rowCount, ColourTier tier, FrameBytes& out,
                    Charset charset = Charset::Utf8);

// The full colour setting of an attribute ("CSI 0;fg;bg m").
void AppendAttributeColours(std::uint8_t attribute, ColourTier tier, FrameBytes& out);

// False for GNU screen (TERM screen* outside tmux) and dumb terminals, which erase in the
// default colours.
bool EraseKeepsBackgroundFromEnvironment(const char* term, bool insideTmux);

// Row 25 shows something: a glyph, a background other than the blank screen's (the start
// attribute's, which mode 3 clears the screen in), or the cursor.
bool LastRowInUse(const TextScreen& screen);

// The screen rows a terminal of this size shows: all 25 when it has 25 rows or more, 24 when
// it has 24 and row 25 is not in use, 0 when it is too small (the size notice instead). A
// size that cannot be asked (0 x 0) gets all 25.
int RowsToShow(const TextScreen& screen, int terminalColumns, int terminalRows);

} // namespace pc
