// The native picture of the display in RGBA, converted only where it changed.
#include "web_screen.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/kit/colour.h"

namespace pc {

namespace {

// RenderWebScreen picks the source and palette by video mode, then Present finds what differs from
// the copy last shown, paints that rectangle and renews the copy. Each mode has its own shown
// copy, but both paint into the one rgba buffer. A mode change therefore repaints everything,
// because the buffer still holds the other mode's picture.
constexpr int kRgbaBytes = 4;
constexpr std::uint8_t kOpaque = 255;

using Palette = std::array<Rgb, kPaletteEntries>;

// Widened to the full palette size so that Paint takes either mode's table.
Palette TextColours() {
    Palette palette{};
    std::copy(kTextPalette.begin(), kTextPalette.end(), palette.begin());
    return palette;
}

Palette DacColours(const Vga& vga) {
    Palette palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
        palette[entry] = DacRgb(&vga.dac[entry * 3]);
    }
    return palette;
}

// The smallest rectangle holding every pixel inside area in which the two pictures (each
// width pixels a row) differ.
WebRect ChangedRect(const std::uint8_t* picture, const std::uint8_t* shown, int width,
                    const WebRect& area) {
    int top = -1;
    int bottom = -1;
    int left = area.x + area.width;
    int right = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* row = picture + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint8_t* shownRow = shown + static_cast<std::ptrdiff_t>(y) * width;
        if (std::memcmp(row + area.x, shownRow + area.x, static_cast<std::size_t>(area.width)) == 0)
            continue;
        if (top < 0) top = y;
        bottom = y;
        int first = area.x;
        while (row[first] == shownRow[first]) ++first;
        int last = area.x + area.width - 1;
        while (row[last] == shownRow[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Cells of the text screen, as a box of whole cells; empty when width is 0.
struct CellBox {
    int left = kTextColumns;
    int top = kTextRows;
    int right = -1;
    int bottom = -1;
};

void AddCell(CellBox& box, int column, int row) {
    box.left = std::min(box.left, column);
    box.top = std::min(box.top, row);
    box.right = std::max(box.right, column);
    box.bottom = std::max(box.bottom, row);
}

WebRect CellPixels(const CellBox& box) {
    if (box.right < 0) return {};
    return {box.left * kTextCellWidth, box.top * kTextCellHeight,
            (box.right - box.left + 1) * kTextCellWidth,
            (box.bottom - box.top + 1) * kTextCellHeight};
}

// The cursor's cell, 0-based, when it is drawn.
void AddCursorCell(CellBox& box, const TextScreen& text, bool drawn) {
    if (drawn) AddCell(box, text.cursorColumn - 1, text.cursorRow - 1);
}

// Draws again the cells that differ from those drawn last and the cursor's old and new cells
// when it moved or turned; returns the pixels that may have changed.
WebRect DrawChangedCells(const TextScreen& text, std::uint64_t retraceCount, WebScreen& screen) {
    const bool cursor = TextCursorShown(text, retraceCount);
    const TextScreen& drawn = screen.drawnScreen;
    CellBox box;
    if (cursor != screen.drawnCursor || text.cursorColumn != drawn.cursorColumn ||
        text.cursorRow != drawn.cursorRow) {
        AddCursorCell(box, drawn, screen.drawnCursor);
        AddCursorCell(box, text, cursor);
    }
    for (int cell = 0; cell < kTextColumns * kTextRows; ++cell) {
        const std::size_t at = static_cast<std::size_t>(cell) * 2;
        if (text.cells[at] != drawn.cells[at] || text.cells[at + 1] != drawn.cells[at + 1])
            AddCell(box, cell % kTextColumns, cell / kTextColumns);
    }
    const WebRect area = CellPixels(box);
    for (int row = box.top; row <= box.bottom; ++row)
        for (int column = box.left; column <= box.right; ++column)
            RenderTextCell(text, column, row, retraceCount, screen.text);
    screen.drawnScreen = text;
    screen.drawnCursor = cursor;
    return area;
}

void Paint(const std::uint8_t* picture, int width, const WebRect& rect, const Palette& palette,
           std::uint8_t* rgba) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::ptrdiff_t rowStart = static_cast<std::ptrdiff_t>(y) * width;
        // Rows are packed at the picture's own width: at 320 wide, pixel (5, 2) starts at byte
        // (640 + 5) * 4 = 2580.
        std::uint8_t* out = rgba + (rowStart + rect.x) * kRgbaBytes;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const Rgb& colour = palette[picture[rowStart + x]];
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
            *out++ = kOpaque;
        }
    }
}

// Converts what differs from shown inside area (all of area when whole), then remembers the
// picture there; outside area the picture is what was shown.
WebUpdate Present(const std::uint8_t* picture, std::uint8_t* shown, int width, int height,
                  const WebRect& area, bool whole, const Palette& palette, WebScreen& screen) {
    WebUpdate update{width, height, {}};
    update.changed = whole ? area : ChangedRect(picture, shown, width, area);
    if (update.changed.width == 0) return update;
    Paint(picture, width, update.changed, palette, screen.rgba.data());
    for (int y = update.changed.y; y < update.changed.y + update.changed.height; ++y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * width + update.changed.x;
        std::memcpy(shown + at, picture + at, static_cast<std::size_t>(update.changed.width));
    }
    return update;
}

} // namespace

WebUpdate RenderWebScreen(const Machine& machine, std::uint64_t retraceCount, WebScreen& screen) {
    const bool modeChanged = screen.shownMode != machine.vga.mode;
    screen.shownMode = machine.vga.mode;
    if (machine.vga.mode == kModeGraphics) {
        const bool paletteChanged = machine.vga.dac != screen.shownDac;
        screen.shownDac = machine.vga.dac;
        return Present(machine.vga.frameBuffer.data(), screen.shownFrame.data(), kGraphicsWidth,
                       kGraphicsHeight, {0, 0, kGraphicsWidth, kGraphicsHeight},
                       modeChanged || paletteChanged, DacColours(machine.vga), screen);
    }
    constexpr WebRect kWholeText{0, 0, kTextPictureWidth, kTextPictureHeight};
    WebRect area = kWholeText;
    if (modeChanged) {
        RenderTextScreen(machine.text, retraceCount, screen.text);
        screen.drawnScreen = machine.text;
        screen.drawnCursor = TextCursorShown(machine.text, retraceCount);
    } else {
        area = DrawChangedCells(machine.text, retraceCount, screen);
    }
    return Present(screen.text.data(), screen.shownText.data(), kTextPictureWidth,
                   kTextPictureHeight, area, modeChanged, TextColours(), screen);
}

PageCursor PageCursorOf(const Machine& machine) {
    const TextScreen& text = machine.text;
    constexpr std::uint64_t kCursorOnRetrace = 0;
    if (machine.vga.mode == kModeGraphics || !TextCursorShown(text, kCursorOnRetrace)) return {};
    const int column = text.cursorColumn - 1;
    const int row = text.cursorRow - 1;
    const std::uint8_t attribute =
        text.cells[static_cast<std::size_t>(CellOffset(column, row)) + 1];
    return {row * kTextColumns + column, kTextPalette[AttributeForeground(attribute)]};
}

void RenderFrameRgba(const Vga& vga, std::span<std::uint8_t, kFrameRgbaBytes> rgba) {
    Paint(vga.frameBuffer.data(), kGraphicsWidth, {0, 0, kGraphicsWidth, kGraphicsHeight},
          DacColours(vga), rgba.data());
}

void KeepRetraceDisplay(const Machine& machine, RetraceDisplays& displays) {
    Machine& slot = displays.kept[machine.vga.retraceCount % kKeptRetraceDisplays];
    slot.text = machine.text;
    slot.vga = machine.vga;
}

const Machine& RetraceDisplay(const Machine& machine, const RetraceDisplays& displays,
                              std::int64_t retracesBack) {
    const std::uint64_t latest = machine.vga.retraceCount;
    if (retracesBack < 0 || retracesBack >= kKeptRetraceDisplays ||
        static_cast<std::uint64_t>(retracesBack) >= latest)
        return machine;
    const std::uint64_t wanted = latest - static_cast<std::uint64_t>(retracesBack);
    const Machine& slot = displays.kept[wanted % kKeptRetraceDisplays];
    return slot.vga.retraceCount == wanted ? slot : machine;
}

} // namespace pc
