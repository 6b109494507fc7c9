// The page's picture of the machine's display, as the canvas holds it: the native picture
// (720x400 for the text screen, 320x200 for the frame), 8-bit RGBA, row-major, alpha 255.
// Scaling for display is the page's business and happens after this picture.
//
// Data flow per present: mode 3 -> the text renderer's colour numbers -> the VGA text
// palette; mode 13h -> the frame buffer -> the DAC palette (6-bit levels as 8-bit). The
// colour numbers or frame and DAC last shown are kept, and only the rectangle that holds
// every changed pixel is converted and reported, so the page copies no more than that. The
// text screen is drawn again only where its cells or its cursor changed: a turn of the
// cursor's blink, all a waiting page shows, draws one cell and compares that cell's pixels.
// Pure: the retrace count (the cursor's blink) is an argument; nothing is allocated.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/kit/colour.h"
#include "platform/kit/text_renderer.h"
#include "platform/pc.h"

namespace pc {

inline constexpr int kWebPictureBytes = kTextPictureWidth * kTextPictureHeight * 4;

struct WebRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WebRect&, const WebRect&) = default;
};

struct WebScreen {
    std::uint8_t shownMode = 0xFF; // no mode: the first present shows everything
    std::array<std::uint8_t, kTextPictureBytes> text{};      // colour numbers being drawn
    std::array<std::uint8_t, kTextPictureBytes> shownText{}; // and as last shown
    // The cells and cursor text was drawn from, and whether the cursor was drawn: the next
    // present draws again only the cells that differ and the cursor's old and new cells.
    TextScreen drawnScreen{};
    bool drawnCursor = false;
    std::array<std::uint8_t, kFrameBufferBytes> shownFrame{};
    std::array<std::uint8_t, kPaletteEntries * 3> shownDac{};
    std::array<std::uint8_t, kWebPictureBytes> rgba{}; // width x height pixels
};

struct WebUpdate {
    int width = 0; // of the whole picture; a change of size means the mode changed
    int height = 0;
    WebRect changed{}; // empty when nothing changed
};

// Brings screen.rgba up to the machine's display and says what changed.
WebUpdate RenderWebScreen(const Machine& machine, std::uint64_t retraceCount, WebScreen& screen);

// The text cursor as a page shows it over a picture drawn without it (RenderWebScreen at a
// retrace of the blink's off half, kCursorOffRetrace): its cell, row * 80 + column from 0,
// and the colour of its scan lines (kCursorFirstRow-kCursorLastRow of the cell, all nine
// columns), the cell's foreground in the VGA text palette. Cell -1 when the display shows no
// cursor: the frame is shown, or the cursor is hidden or off the screen.
inline constexpr std::uint64_t kCursorOffRetrace = kCursorBlinkRetraces;

struct PageCursor {
    int cell = -1;
    Rgb colour{};
    friend bool operator==(const PageCursor&, const PageCursor&) = default;
};

PageCursor PageCursorOf(const Machine& machine);

// The frame buffer whole in the DAC's colours, 320x200 RGBA: a still of the frame as it
// stands, apart from what the page shows.
inline constexpr int kFrameRgbaBytes = kFrameBufferBytes * 4;
void RenderFrameRgba(const Vga& vga, std::span<std::uint8_t, kFrameRgbaBytes> rgba);

// The display (text cells and VGA) as it stood at each of the last kKeptRetraceDisplays
// retraces, for a page whose program runs a pass ahead of the clock (web_pacing.h): slot
// n % kKeptRetraceDisplays holds retrace n. Only text and vga of a kept machine are set.
inline constexpr int kKeptRetraceDisplays = 4;

struct RetraceDisplays {
    std::array<Machine, kKeptRetraceDisplays> kept{};
};

// Keeps the machine's display as retrace machine.vga.retraceCount.
void KeepRetraceDisplay(const Machine& machine, RetraceDisplays& displays);

// The display kept retracesBack retraces before the machine's latest (0: the latest); the
// machine as it stands when no retrace has been kept yet or that one is no longer kept.
const Machine& RetraceDisplay(const Machine& machine, const RetraceDisplays& displays,
                              std::int64_t retracesBack);

} // namespace pc
