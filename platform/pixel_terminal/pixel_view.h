// The 320x200 frame as terminal cells: each cell is an upper half block (U+2580) whose
// foreground is the upper pixel and background the lower one, so a cell holds two pixel
// rows and the whole frame needs 320x100 cells.
//
// A smaller terminal gets a scaled view: each view pixel stands for a block of frame pixels
// and shows the brightest of them (luminance of its DAC colour), so that single-pixel stars
// stay visible. The view keeps the frame's proportions and is centred.
//
// Colours, by the view's tier (colour.h):
//   24-bit       each DAC colour exactly (38;2;r;g;b).
//   256 colours  each DAC colour as its nearest xterm palette entry (38;5;n).
//   16 colours   each pixel in the nearest of the 16 VGA text colours (colour.h), except that
//                a lit grey (its channels within 16 of each other, not all 0) nearest to
//                black shows dark grey: the far stars and the scroller's upper rows are such
//                greys and would vanish. Foregrounds 30-37 and 90-97, backgrounds 40-47 and
//                100-107 (terminals that take the bright ones).
//   8 colours    a terminal without bright backgrounds: of a cell's two pixels the brighter
//                (luminance of its DAC colour) keeps its nearest of the 16, the other drops to
//                its dark twin (bit 3 cleared: dark grey to black, yellow to brown, white to
//                light grey), unless both are the same colour. The bright
//                half goes in front as bold 30-37 (the upper half block U+2580, or the lower
//                one U+2584 when it is the lower pixel; the full block U+2588 for a bright
//                cell of one colour), the dark half behind in 40-47; with both halves dark the
//                brighter one goes in front.
//
// Data flow per present: DAC -> cell colours and luminances (computed again only when the
// DAC or the tier changed); frame -> view cells; cells that differ from the last shown ones
// -> cursor moves, SGR colour changes and glyphs in one buffer. Sizes are fixed; nothing is
// allocated.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/byte_buffer.h"
#include "platform/kit/colour.h"
#include "platform/pc.h"

namespace pc {

inline constexpr int kFullViewColumns = kGraphicsWidth;
inline constexpr int kFullViewRows = kGraphicsHeight / 2;
inline constexpr int kSmallestColumns = 80; // below this, or kSmallestRows, a notice instead
inline constexpr int kSmallestRows = 24;
inline constexpr std::size_t kPixelFrameBytes = 2u * 1024u * 1024u; // a full repaint fits

// The colours of the cell's two halves: 0xRRGGBB, the xterm palette index in the 256-colour
// tier, the DOS colour (0-15) in the 16- and 8-colour tiers.
struct HalfBlockCell {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    friend bool operator==(const HalfBlockCell&, const HalfBlockCell&) = default;
};

using PixelFrameBuffer = ByteBuffer<kPixelFrameBytes>;

struct PixelView {
    int terminalColumns = 0;
    int terminalRows = 0;
    int viewColumns = 0;   // cells
    int viewRows = 0;      // cells
    int viewPixelRows = 0; // 2 * viewRows, or one less when the last cell has no lower pixel
    int originColumn = 0;  // 0-based top-left cell of the view
    int originRow = 0;
    std::array<std::uint16_t, kFullViewColumns + 1> columnEdges{}; // frame x where column i starts
    std::array<std::uint16_t, kGraphicsHeight + 1> rowEdges{}; // frame y where pixel row j starts
    std::array<HalfBlockCell, kFullViewColumns * kFullViewRows> cells{}; // being built
    std::array<HalfBlockCell, kFullViewColumns * kFullViewRows> shown{}; // on the terminal
    bool repaint = true; // the terminal's content is unknown: clear and send every cell
    ColourTier tier = ColourTier::TrueColour;
    // The DAC and tier the colour table was made from, and the table: each entry's cell
    // colour and its luminance, for the brightest-pixel choice of a scaled view and the
    // 8-colour tier's front half.
    bool coloursKnown = false;
    ColourTier colourTier = ColourTier::TrueColour;
    std::array<std::uint8_t, kPaletteEntries * 3> colourDac{};
    std::array<std::uint32_t, kPaletteEntries> colours{};
    std::array<std::uint32_t, kPaletteEntries> luminances{};
};

bool PixelViewFits(int terminalColumns, int terminalRows);

// Lays the view out for a terminal size; the next encode repaints everything.
void ResizePixelView(PixelView& view, int terminalColumns, int terminalRows);

// Builds view.cells from the frame and palette.
void BuildPixelCells(PixelView& view, const Vga& vga);

// Appends to out what turns the shown cells into view.cells and makes them the shown ones.
// Returns the number of cells sent.
int EncodePixelCells(PixelView& view, PixelFrameBuffer& out);

// 24-bit colour (0xRRGGBB) of a 6-bit DAC entry.
std::uint32_t DacColour(const Vga& vga, int entry);

} // namespace pc
