// View layout, brightest-pixel sampling and the diffing cell encoder of the pixel terminal.
#include "pixel_view.h"

#include <algorithm>
#include <string_view>

namespace pc {

namespace {

using namespace escapes;

// U+2580 UPPER HALF BLOCK in UTF-8.
constexpr std::string_view kUpperHalfBlock = "\xe2\x96\x80";
constexpr char kBlank = ' ';
// Colours are tracked in 64 bits so that -1 differs from every 32-bit cell colour, black (0)
// included. A fresh state therefore always sends the first colour it needs.
constexpr std::int64_t kUnknown = -1;
constexpr int kLongestForwardMove = 64; // beyond this a full cursor position is as short

// Luminance weights (Rec. 709) on 6-bit levels.
constexpr std::uint32_t kRedWeight = 2126;
constexpr std::uint32_t kGreenWeight = 7152;
constexpr std::uint32_t kBlueWeight = 722;

// Lives for one EncodePixelCells call. Each frame starts with nothing known, so its first sent
// cell carries a full cursor position and its own colours, wherever earlier output left the
// terminal.
struct EncoderState {
    int column = -1; // 0-based terminal position of the cursor, -1 when unknown
    int row = -1;
    std::int64_t foreground = kUnknown;
    std::int64_t background = kUnknown;
};

std::uint32_t Packed(const Rgb& colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

// In the 256-colour tier the value is already a palette index. Otherwise this undoes Packed:
// 0xFF8000 becomes red 255, green 128, blue 0.
void AppendCellColour(PixelFrameBuffer& out, int selector, std::uint32_t colour, ColourTier tier) {
    if (tier == ColourTier::Xterm256) {
        AppendIndexedColour(out, selector, static_cast<int>(colour));
        return;
    }
    AppendRgbColour(out, selector,
                    Rgb{static_cast<std::uint8_t>(colour >> 16),
                        static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                        static_cast<std::uint8_t>(colour & 0xFF)});
}

void MoveTo(EncoderState& state, PixelFrameBuffer& out, int column, int row) {
    if (state.row == row && state.column == column) return;
    // Only a move to the right on the same row can be relative. An unknown row (-1) matches no
    // real one, so it falls through to the full position. A gap of 5 sends the count 5; a gap of 1
    // sends none, as 1 is the terminal's default.
    if (state.row == row && state.column < column && column - state.column <= kLongestForwardMove) {
        out.Append(kCsi);
        if (column - state.column > 1) out.AppendNumber(column - state.column);
        out.AppendByte(kCursorForwardFinal);
    } else {
        out.AppendCursorPosition(column + 1, row + 1);
    }
    state.column = column;
    state.row = row;
}

// A cell whose pixels match is a blank on that background; otherwise the upper half block.
void WriteCell(EncoderState& state, PixelFrameBuffer& out, const HalfBlockCell& cell,
               ColourTier tier) {
    const bool solid = cell.top == cell.bottom;
    // A blank shows no foreground, so a solid cell leaves that colour alone and the state keeps it
    // for the next half block.
    const bool foregroundWrong = !solid && state.foreground != cell.top;
    const bool backgroundWrong = state.background != cell.bottom;
    if (foregroundWrong || backgroundWrong) {
        out.Append(kCsi);
        if (foregroundWrong) AppendCellColour(out, kSgrExtendedForeground, cell.top, tier);
        if (foregroundWrong && backgroundWrong) out.AppendByte(';');
        if (backgroundWrong) AppendCellColour(out, kSgrExtendedBackground, cell.bottom, tier);
        out.AppendByte(kSgrFinal);
        if (foregroundWrong) state.foreground = cell.top;
        state.background = cell.bottom;
    }
    if (solid) {
        out.AppendByte(kBlank);
    } else {
        out.Append(kUpperHalfBlock);
    }
    // Follows the terminal's own advance after a glyph. Past the last view column the value no
    // longer matters, because the next cell sent is on another row and gets a full position.
    ++state.column;
}

// Block i covers frame positions edges[i] up to, but not including, edges[i + 1]. The division
// rounds down, so sizes vary by at most one: 200 rows in 48 give edges 0, 4, 8, 12, 16, 20, 25. No
// block is empty as long as viewLength does not exceed frameLength.
void BuildEdges(std::uint16_t* edges, int viewLength, int frameLength) {
    for (int i = 0; i <= viewLength; ++i)
        edges[i] = static_cast<std::uint16_t>(i * frameLength / viewLength);
}

// The colour table from the DAC, made again only when the DAC (768 bytes, compared at each
// present) or the tier changed. A new tier means other colour values: everything is sent again.
void UpdateColours(PixelView& view, const Vga& vga) {
    if (view.coloursKnown && view.colourTier == view.tier && view.colourDac == vga.dac) return;
    // Without this, an old and a new value could be equal by chance, such as index 16 and the
    // 24-bit colour 0x000010, and the diff would skip a cell that has to change.
    if (view.colourTier != view.tier) view.repaint = true;
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const auto index = static_cast<std::size_t>(entry);
        const std::uint8_t* levels = &vga.dac[index * 3];
        const Rgb colour = DacRgb(levels);
        view.colours[index] = view.tier == ColourTier::Xterm256
                                  ? static_cast<std::uint32_t>(NearestXterm256(colour))
                                  : Packed(colour);
        // Computed from the DAC levels because a cell colour may be a palette index, which says
        // nothing about brightness. The weights add up to 10000, so the largest value is 630,000.
        view.luminances[index] = kRedWeight * (levels[0] & 0x3Fu) +
                                 kGreenWeight * (levels[1] & 0x3Fu) +
                                 kBlueWeight * (levels[2] & 0x3Fu);
    }
    view.colourDac = vga.dac;
    view.colourTier = view.tier;
    view.coloursKnown = true;
}

} // namespace

bool PixelViewFits(int terminalColumns, int terminalRows) {
    return terminalColumns >= kSmallestColumns && terminalRows >= kSmallestRows;
}

void ResizePixelView(PixelView& view, int terminalColumns, int terminalRows) {
    view.terminalColumns = terminalColumns;
    view.terminalRows = terminalRows;
    // Cell indices depend on the view's width, so after a new layout the shown cells cannot be
    // compared with the built ones.
    view.repaint = true;
    if (!PixelViewFits(terminalColumns, terminalRows)) {
        // With a size of zero the cell loops in BuildPixelCells and EncodePixelCells do nothing.
        view.viewColumns = view.viewRows = view.viewPixelRows = 0;
        return;
    }
    // Largest view of the frame's proportions (320:200 pixels, two pixel rows per cell).
    int pixelColumns = std::min(terminalColumns, kFullViewColumns);
    int pixelRows = pixelColumns * kGraphicsHeight / kGraphicsWidth;
    // The width is tried first, then the height limits it. 80x24 gives 80 by 50 pixels, more than
    // the 48 that fit, so the view becomes 48 pixel rows and 76 columns. 100x40 gives 100 by 62
    // and stays so.
    if (pixelRows > 2 * std::min(terminalRows, kFullViewRows)) {
        pixelRows = 2 * std::min(terminalRows, kFullViewRows);
        pixelColumns = pixelRows * kGraphicsWidth / kGraphicsHeight;
    }
    view.viewColumns = pixelColumns;
    view.viewPixelRows = pixelRows;
    // Rounded up for an odd height: 101 columns give 63 pixel rows, which take 32 cells.
    view.viewRows = (pixelRows + 1) / 2;
    view.originColumn = (terminalColumns - view.viewColumns) / 2;
    view.originRow = (terminalRows - view.viewRows) / 2;
    BuildEdges(view.columnEdges.data(), pixelColumns, kGraphicsWidth);
    BuildEdges(view.rowEdges.data(), pixelRows, kGraphicsHeight);
}

std::uint32_t DacColour(const Vga& vga, int entry) {
    return Packed(DacRgb(&vga.dac[static_cast<std::size_t>(entry) * 3]));
}

void BuildPixelCells(PixelView& view, const Vga& vga) {
    UpdateColours(view, vga);
    const auto& colour = view.colours;
    const auto& luminance = view.luminances;
    if (view.viewColumns == kGraphicsWidth && view.viewPixelRows == kGraphicsHeight) {
        // Full size: one frame pixel per half cell.
        for (std::size_t cell = 0; cell < view.cells.size(); ++cell) {
            // At this size the cell array is exactly the view, 320 cells to a row. Cell 321 is
            // column 1 of cell row 1: its top pixel is at offset 641 and its bottom one a frame
            // row later, at 961.
            const std::size_t x = cell % kGraphicsWidth;
            const std::size_t top = (cell / kGraphicsWidth) * 2 * kGraphicsWidth + x;
            view.cells[cell].top = colour[vga.frameBuffer[top]];
            view.cells[cell].bottom = colour[vga.frameBuffer[top + kGraphicsWidth]];
        }
        return;
    }
    const auto brightest = [&](int pixelColumn, int pixelRow) -> std::uint32_t {
        // The missing lower pixel of an odd view. Its end edge was not set by the current layout,
        // so it must not be sampled.
        if (pixelRow >= view.viewPixelRows) return 0;
        std::uint8_t best = 0;
        // Makes the first pixel of the block the starting choice. Otherwise entry 0 would compete
        // without being in the block, and could win when its colour is the brighter. On a tie the
        // earlier pixel stays.
        bool found = false;
        for (int y = view.rowEdges[static_cast<std::size_t>(pixelRow)];
             y < view.rowEdges[static_cast<std::size_t>(pixelRow) + 1]; ++y) {
            const std::uint8_t* row =
                &vga.frameBuffer[static_cast<std::size_t>(y) * kGraphicsWidth];
            for (int x = view.columnEdges[static_cast<std::size_t>(pixelColumn)];
                 x < view.columnEdges[static_cast<std::size_t>(pixelColumn) + 1]; ++x) {
                if (!found || luminance[row[x]] > luminance[best]) best = row[x];
                found = true;
            }
        }
        return colour[best];
    };
    for (int row = 0; row < view.viewRows; ++row) {
        for (int column = 0; column < view.viewColumns; ++column) {
            HalfBlockCell& cell =
                view.cells[static_cast<std::size_t>(row * view.viewColumns + column)];
            cell.top = brightest(column, 2 * row);
            cell.bottom = brightest(column, 2 * row + 1);
        }
    }
}

int EncodePixelCells(PixelView& view, PixelFrameBuffer& out) {
    EncoderState state{};
    if (view.repaint) {
        // The reset goes before the clear because many terminals erase with the current background
        // colour.
        out.Append(kResetAttributes);
        out.Append(kClearScreen);
    }
    int sent = 0;
    for (int row = 0; row < view.viewRows; ++row) {
        for (int column = 0; column < view.viewColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * view.viewColumns + column);
            const HalfBlockCell& cell = view.cells[index];
            // Skipped cells cost nothing until the next changed one, where MoveTo bridges the gap:
            // with columns 10 and 14 changed, the cursor stands at 11 after the first and moves
            // forward 3.
            if (!view.repaint && cell == view.shown[index]) continue;
            MoveTo(state, out, view.originColumn + column, view.originRow + row);
            WriteCell(state, out, cell, view.tier);
            // Recorded when the bytes are appended, not when they reach the terminal. If out is
            // not delivered whole, repaint has to be set again.
            view.shown[index] = cell;
            ++sent;
        }
    }
    // Cleared only after the loop, which tests it for every cell.
    view.repaint = false;
    return sent;
}

} // namespace pc
