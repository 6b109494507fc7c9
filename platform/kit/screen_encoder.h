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
// Colours. 24-bit mode sends the exact VGA text palette (38;2;r;g;b / 48;2;r;g;b). 16-colour
// mode maps the DOS colour number onto the ANSI one: DOS numbers blue=1, green=2, red=4 in
// bits 0-2, ANSI numbers red=1, green=2, blue=4, so the colour is the DOS number with bits 0
// and 2 swapped; bit 3 (bright) picks 90-97 for the foreground instead of 30-37 (never bold).
// Backgrounds are 40-47 (bits 4-6 of the attribute; the blink bit 7 is never set).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_buffer.h"
#include "platform/pc.h"

namespace pc {

enum class ColourMode : std::uint8_t { Ansi16, TrueColour };

struct EncoderOptions {
    ColourMode colourMode = ColourMode::Ansi16;
    // The terminal erases in the pen's background colour (ECH fills with it), so runs of
    // blanks can be erased instead of written.
    bool eraseKeepsBackground = true;
};

struct ShownTerminal {
    std::array<std::uint8_t, kTextScreenBytes> cells{};
    bool cellsKnown = false; // false: the next frame repaints every cell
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

// Frames larger than this go inside a synchronized update (DEC mode 2026), so a terminal
// that knows it shows the new screen at once instead of row by row.
inline constexpr std::size_t kSynchronizedFrameBytes = 512;

// Forgets everything the terminal shows: the next frame clears and repaints.
void ForgetShownTerminal(ShownTerminal& shown);

// Appends the bytes that turn what the terminal shows into the screen.
void EncodeFrame(const TextScreen& screen, ShownTerminal& shown, const EncoderOptions& options,
                 FrameBytes& out);

// The reference a frame is measured against: every cell written, row by row, with a full
// colour setting wherever the attribute changes from the cell before.
void EncodeNaiveFrame(const TextScreen& screen, ColourMode mode, FrameBytes& out);

// Rows 1..rowCount as plain lines for the user's own screen after the run: trailing blanks
// trimmed, colours as on the screen, colours reset before each CR LF.
void EncodeTextRows(const TextScreen& screen, int rowCount, ColourMode mode, FrameBytes& out);

// The full colour setting of an attribute ("CSI 0;fg;bg m").
void AppendAttributeColours(std::uint8_t attribute, ColourMode mode, FrameBytes& out);

// 24-bit when COLORTERM says truecolor or 24bit, else 16 colours.
ColourMode ColourModeFromEnvironment(const char* colorTerm);
// False for GNU screen (TERM screen* outside tmux) and dumb terminals, which erase in the
// default colours.
bool EraseKeepsBackgroundFromEnvironment(const char* term, bool insideTmux);

// The VGA text palette as 8-bit red, green, blue (colour 6 is brown, AA5500).
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
extern const std::array<Rgb, 16> kTextPalette;

// The ANSI colour number (0-7) of a DOS colour's low three bits.
constexpr int AnsiColourIndex(int dosColour) {
    return ((dosColour & 1) << 2) | (dosColour & 2) | ((dosColour & 4) >> 2);
}

} // namespace pc
