// View layout, brightest-pixel sampling, the 8-colour tier's choice of halves and the diffing
// cell encoder of the pixel terminal.
#include "pixel_view.h"

#include <algorithm>
#include <string_view>

namespace pc {

namespace {

using namespace escapes;

// U+2580 UPPER HALF BLOCK, U+2584 LOWER HALF BLOCK and U+2588 FULL BLOCK in UTF-8.
constexpr std::string_view kUpperHalfBlock = "\xe2\x96\x80";
constexpr std::string_view kLowerHalfBlock = "\xe2\x96\x84";
constexpr std::string_view kFullBlock = "\xe2\x96\x88";
constexpr char kBlank = ' ';
constexpr std::int64_t kUnknown = -1;
constexpr int kNoPixel = -1;            // below the view's last pixel row: shown black
constexpr std::uint32_t kDarkCount = 8; // DOS colours 0-7; 8-15 are the bright ones
constexpr int kDarkGrey = 8;
constexpr int kGreySpread = 16;         // a grey's channels lie this close together (8-bit levels)
constexpr int kLongestForwardMove = 64; // beyond this a full cursor position is as short

// Luminance weights (Rec. 709) on 6-bit levels.
constexpr std::uint32_t kRedWeight = 2126;
constexpr std::uint32_t kGreenWeight = 7152;
constexpr std::uint32_t kBlueWeight = 722;

// The text colours' luminances, on 8-bit levels, for the 8-colour tier's front half.
constexpr std::array<std::uint32_t, 16> kTextLuminances = [] {
    std::array<std::uint32_t, 16> table{};
    for (std::size_t colour = 0; colour < table.size(); ++colour)
        table[colour] = kRedWeight * kTextPalette[colour].red +
                        kGreenWeight * kTextPalette[colour].green +
                        kBlueWeight * kTextPalette[colour].blue;
    return table;
}();

// Lives for one EncodePixelCells call. Each frame starts with nothing known, so its first sent
// cell carries a full cursor position and its own colours, wherever earlier output left the
// terminal.
struct EncoderState {
    int column = -1; // 0-based terminal position of the cursor, -1 when unknown
    int row = -1;
    std::int64_t foreground = kUnknown;
    std::int64_t background = kUnknown;
};

// What one cell is written as: a glyph, the colour in front (kUnknown: any) and behind.
struct CellLook {
    std::string_view glyph;
    std::int64_t foreground = kUnknown;
    std::int64_t background = kUnknown;
};

std::uint32_t Packed(const Rgb& colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

void AppendCellColour(PixelFrameBuffer& out, int selector, std::uint32_t colour, ColourTier tier) {
    if (tier == ColourTier::Xterm256) {
        AppendIndexedColour(out, selector, static_cast<int>(colour));
        return;
    }
    if (tier == ColourTier::Ansi16) {
        const bool background = selector == kSgrExtendedBackground;
        const bool bright = colour >= kDarkCount;
        const int base = background ? (bright ? kSgrBrightBackground : kSgrBackground)
                                    : (bright ? kSgrBrightForeground : kSgrForeground);
        out.AppendNumber(base + AnsiColourIndex(static_cast<int>(colour)));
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

// The 8-colour cell: the bright half in front (bold takes only foregrounds), else the brighter.
CellLook EightColourLook(const HalfBlockCell& cell) {
    if (cell.top == cell.bottom) {
        if (cell.top < kDarkCount) return {std::string_view(&kBlank, 1), kUnknown, cell.top};
        return {kFullBlock, cell.top, kUnknown};
    }
    const bool topInFront =
        cell.top >= kDarkCount ||
        (cell.bottom < kDarkCount && kTextLuminances[cell.top] >= kTextLuminances[cell.bottom]);
    if (topInFront) return {kUpperHalfBlock, cell.top, cell.bottom};
    return {kLowerHalfBlock, cell.bottom, cell.top};
}

// "CSI [0;][1;][3f][;4b] m" for what differs. A dark foreground after a bright or unknown one
// needs SGR 0, the only end of bold every such terminal knows; that comes only with a half
// block, whose background is known, and sets both colours again.
void SetEightColourPen(EncoderState& state, PixelFrameBuffer& out, const CellLook& look) {
    const bool foregroundWrong = look.foreground != kUnknown && state.foreground != look.foreground;
    const bool wasBright = state.foreground == kUnknown || state.foreground >= kDarkCount;
    const bool boldOff = foregroundWrong && look.foreground < kDarkCount && wasBright;
    const bool backgroundWrong =
        look.background != kUnknown && (boldOff || state.background != look.background);
    if (!foregroundWrong && !backgroundWrong) return;
    const bool boldOn = foregroundWrong && look.foreground >= kDarkCount &&
                        (state.foreground == kUnknown || state.foreground < kDarkCount);
    const bool colourWrong =
        foregroundWrong && (boldOff || state.foreground == kUnknown ||
                            state.foreground % kDarkCount != look.foreground % kDarkCount);
    out.Append(kCsi);
    const char* separator = "";
    const auto parameter = [&](int value) {
        out.Append(separator);
        out.AppendNumber(value);
        separator = ";";
    };
    if (boldOff) parameter(kSgrReset);
    if (boldOn) parameter(kSgrBold);
    if (colourWrong) parameter(kSgrForeground + AnsiColourIndex(static_cast<int>(look.foreground)));
    if (backgroundWrong)
        parameter(kSgrBackground + AnsiColourIndex(static_cast<int>(look.background)));
    out.AppendByte(kSgrFinal);
    if (foregroundWrong) state.foreground = look.foreground;
    if (backgroundWrong) state.background = look.background;
}

void WriteEightColourCell(EncoderState& state, PixelFrameBuffer& out, const HalfBlockCell& cell) {
    const CellLook look = EightColourLook(cell);
    SetEightColourPen(state, out, look);
    out.Append(look.glyph);
    ++state.column;
}

// Block i covers frame positions edges[i] up to, but not including, edges[i + 1]. The division
// rounds down, so sizes vary by at most one: 200 rows in 48 give edges 0, 4, 8, 12, 16, 20, 25. No
// block is empty as long as viewLength does not exceed frameLength.
void BuildEdges(std::uint16_t* edges, int viewLength, int frameLength) {
    for (int i = 0; i <= viewLength; ++i)
        edges[i] = static_cast<std::uint16_t>(i * frameLength / viewLength);
}

// The nearest text colour, but a lit grey never goes black: it shows dark grey, so that the
// dim shades of the stars and the scroller stay on the screen.
int PixelTextColour(const Rgb& colour) {
    const int nearest = NearestTextColour(colour);
    const int brightest = std::max({colour.red, colour.green, colour.blue});
    const int darkest = std::min({colour.red, colour.green, colour.blue});
    const bool litGrey = brightest > 0 && brightest - darkest <= kGreySpread;
    return nearest == 0 && litGrey ? kDarkGrey : nearest;
}

// An entry's cell colour in the view's tier.
std::uint32_t CellColour(const Rgb& colour, ColourTier tier) {
    switch (tier) {
    case ColourTier::Xterm256:
        return static_cast<std::uint32_t>(NearestXterm256(colour));
    case ColourTier::Ansi16:
    case ColourTier::Ansi8:
        return static_cast<std::uint32_t>(PixelTextColour(colour));
    case ColourTier::TrueColour:
        break;
    }
    return Packed(colour);
}

// The colour table from the DAC, made again only when the DAC (768 bytes, compared at each
// present) or the tier changed. A new tier means other colour values: everything is sent again.
void UpdateColours(PixelView& view, const Vga& vga) {
    if (view.coloursKnown && view.colourTier == view.tier && view.colourDac == vga.dac) return;
    if (view.colourTier != view.tier) view.repaint = true;
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const auto index = static_cast<std::size_t>(entry);
        const std::uint8_t* levels = &vga.dac[index * 3];
        const Rgb colour = DacRgb(levels);
        view.colours[index] = CellColour(colour, view.tier);
        view.luminances[index] = kRedWeight * (levels[0] & 0x3Fu) +
                                 kGreenWeight * (levels[1] & 0x3Fu) +
                                 kBlueWeight * (levels[2] & 0x3Fu);
    }
    view.colourDac = vga.dac;
    view.colourTier = view.tier;
    view.coloursKnown = true;
}

// The cell of two DAC entries (kNoPixel: black). In 8 colours at most one half stays bright:
// the brighter pixel's; the other drops to its dark twin (the colour less its bright bit 3).
HalfBlockCell MakeCell(const PixelView& view, int top, int bottom) {
    const auto at = [](int entry) { return static_cast<std::size_t>(entry); };
    HalfBlockCell cell{top == kNoPixel ? 0 : view.colours[at(top)],
                       bottom == kNoPixel ? 0 : view.colours[at(bottom)]};
    if (view.tier != ColourTier::Ansi8 || cell.top == cell.bottom) return cell;
    const std::uint32_t topLuminance = top == kNoPixel ? 0 : view.luminances[at(top)];
    const std::uint32_t bottomLuminance = bottom == kNoPixel ? 0 : view.luminances[at(bottom)];
    if (topLuminance >= bottomLuminance)
        cell.bottom %= kDarkCount;
    else
        cell.top %= kDarkCount;
    return cell;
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
    const auto& luminance = view.luminances;
    if (view.viewColumns == kGraphicsWidth && view.viewPixelRows == kGraphicsHeight) {
        // Full size: one frame pixel per half cell.
        for (std::size_t cell = 0; cell < view.cells.size(); ++cell) {
            const std::size_t x = cell % kGraphicsWidth;
            const std::size_t top = (cell / kGraphicsWidth) * 2 * kGraphicsWidth + x;
            view.cells[cell] =
                MakeCell(view, vga.frameBuffer[top], vga.frameBuffer[top + kGraphicsWidth]);
        }
        return;
    }
    const auto brightest = [&](int pixelColumn, int pixelRow) -> int {
        if (pixelRow >= view.viewPixelRows) return kNoPixel;
        std::uint8_t best = 0;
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
        return best;
    };
    for (int row = 0; row < view.viewRows; ++row) {
        for (int column = 0; column < view.viewColumns; ++column) {
            view.cells[static_cast<std::size_t>(row * view.viewColumns + column)] =
                MakeCell(view, brightest(column, 2 * row), brightest(column, 2 * row + 1));
        }
    }
}

int EncodePixelCells(PixelView& view, PixelFrameBuffer& out) {
    EncoderState state{};
    if (view.repaint) {
        out.Append(kResetAttributes);
        out.Append(kClearScreen);
    }
    int sent = 0;
    for (int row = 0; row < view.viewRows; ++row) {
        for (int column = 0; column < view.viewColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * view.viewColumns + column);
            const HalfBlockCell& cell = view.cells[index];
            if (!view.repaint && cell == view.shown[index]) continue;
            MoveTo(state, out, view.originColumn + column, view.originRow + row);
            if (view.tier == ColourTier::Ansi8)
                WriteEightColourCell(state, out, cell);
            else
                WriteCell(state, out, cell, view.tier);
            view.shown[index] = cell;
            ++sent;
        }
    }
    view.repaint = false;
    return sent;
}

} // namespace pc
