// The pixel terminal's picture as a terminal emulator shows it: layout for each terminal
// size, brightest-pixel scaling, the diffing encoder read back by libvterm, and the
// 256-colour picture with its colour table following the DAC.
#include <gtest/gtest.h>

#include <memory>

#include "platform/pixel_terminal/pixel_view.h"
#include "tests/support/demo_frame.h"
#include "tests/support/vterm_view.h"

namespace {

using pc::test::ViewCell;
using pc::test::VtermView;

// The glyph paints its upper half in the foreground colour and leaves the lower half in the
// background colour, so one cell carries two pixels stacked vertically.
constexpr char32_t kUpperHalfBlock = U'\u2580';

// The frame buffer is row-major with one DAC index per pixel. The colour is looked up at call
// time, so a later change to the frame or the DAC changes what the tests expect.
std::uint32_t PixelColour(const pc::Vga& vga, int x, int y) {
    return pc::DacColour(vga,
                         vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)]);
}

// The result points into out, which the next call clears, so feed it or take its size first. The
// view remembers what it has encoded, so a call counts as sent even when the caller drops the
// bytes.
std::string_view Encode(pc::PixelView& view, const pc::Vga& vga, pc::PixelFrameBuffer& out) {
    out.Clear();
    pc::BuildPixelCells(view, vga);
    pc::EncodePixelCells(view, out);
    EXPECT_FALSE(out.overflowed);
    return out.View();
}

// The picture keeps the 320 by 200 shape, with two pixels to a cell row. At 200x30 the height
// limits it: 60 pixels high allows 60 * 320 / 200 = 96 columns, centred at (200 - 96) / 2 = 52. At
// 100x60 the width limits it: 62 pixels high gives 31 rows, starting at (60 - 31) / 2 = 14.
TEST(PixelView, LayoutForEachTerminalSize) {
    const struct {
        int columns, rows;
        bool fits;
        int viewColumns, viewRows, originColumn, originRow;
    } cases[] = {
        {320, 100, true, 320, 100, 0, 0}, {400, 120, true, 320, 100, 40, 10},
        {160, 50, true, 160, 50, 0, 0},   {80, 25, true, 80, 25, 0, 0},
        {200, 30, true, 96, 30, 52, 0},   {100, 60, true, 100, 31, 0, 14},
        {80, 24, true, 76, 24, 2, 0},     {79, 25, false, 0, 0, 0, 0},
        {80, 23, false, 0, 0, 0, 0},
    };
    auto view = std::make_unique<pc::PixelView>();
    for (const auto& c : cases) {
        pc::ResizePixelView(*view, c.columns, c.rows);
        EXPECT_EQ(pc::PixelViewFits(c.columns, c.rows), c.fits) << c.columns << "x" << c.rows;
        // The zeros in the rows that do not fit are fillers and are not compared.
        if (!c.fits) continue;
        EXPECT_EQ(view->viewColumns, c.viewColumns) << c.columns << "x" << c.rows;
        EXPECT_EQ(view->viewRows, c.viewRows) << c.columns << "x" << c.rows;
        EXPECT_EQ(view->originColumn, c.originColumn) << c.columns << "x" << c.rows;
        EXPECT_EQ(view->originRow, c.originRow) << c.columns << "x" << c.rows;
    }
}

TEST(PixelView, FullSizeShowsEveryPixelAsHalfBlocks) {
    const pc::Vga vga = demo::FirstFrame();
    auto view = std::make_unique<pc::PixelView>();
    auto out = std::make_unique<pc::PixelFrameBuffer>();
    pc::ResizePixelView(*view, 320, 100);
    VtermView screen(320, 100);
    screen.Feed(Encode(*view, vga, *out));
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 320; ++column) {
            const ViewCell cell = screen.Cell(column, row);
            // At full size a cell row covers two frame rows: row 99 shows pixel rows 198 and 199.
            const std::uint32_t top = PixelColour(vga, column, 2 * row);
            const std::uint32_t bottom = PixelColour(vga, column, 2 * row + 1);
            ASSERT_EQ(cell.background.rgb, bottom) << column << "," << row;
            if (top != bottom) {
                ASSERT_EQ(cell.glyph, kUpperHalfBlock) << column << "," << row;
                ASSERT_EQ(cell.foreground.rgb, top) << column << "," << row;
            } else {
                // Equal halves need no glyph: a space in the background colour fills the cell.
                ASSERT_EQ(cell.glyph, U' ') << column << "," << row;
            }
        }
    }
}

TEST(PixelView, OnlyChangedCellsAreSentAndTheScreenStaysRight) {
    pc::Vga vga = demo::FirstFrame();
    auto view = std::make_unique<pc::PixelView>();
    auto out = std::make_unique<pc::PixelFrameBuffer>();
    pc::ResizePixelView(*view, 320, 100);
    VtermView screen(320, 100);
    // Only the size is kept, because later calls reuse the buffer.
    const std::size_t fullBytes = Encode(*view, vga, *out).size();
    screen.Feed(out->View());
    // The same picture again must produce no bytes at all.
    EXPECT_TRUE(Encode(*view, vga, *out).empty());

    for (std::uint64_t step = 1; step < 6; ++step) {
        demo::DrawMotion(vga, step);
        const std::string_view bytes = Encode(*view, vga, *out);
        EXPECT_LT(bytes.size(), fullBytes / 4) << step;
        screen.Feed(bytes);
    }
    // Row 120 is even, so this changes only the upper half of cell (33, 60).
    vga.frameBuffer[120 * 320 + 33] = 17; // a single pixel in the logo
    screen.Feed(Encode(*view, vga, *out));
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 320; ++column) {
            const ViewCell cell = screen.Cell(column, row);
            // The screen has gathered every difference since the first frame, so a changed cell
            // that was not sent shows up here as an old colour.
            ASSERT_EQ(cell.background.rgb, PixelColour(vga, column, 2 * row + 1))
                << column << "," << row;
            if (cell.glyph == kUpperHalfBlock)
                ASSERT_EQ(cell.foreground.rgb, PixelColour(vga, column, 2 * row))
                    << column << "," << row;
            else
                ASSERT_EQ(PixelColour(vga, column, 2 * row), PixelColour(vga, column, 2 * row + 1));
        }
    }
}

TEST(PixelView, ScaledViewKeepsSinglePixelStars) {
    pc::Vga vga{};
    vga.mode = pc::kModeGraphics;
    demo::FillPalette(vga);
    // One bright star and one dim one on black; at 80x25 each view pixel covers 4x4 pixels.
    vga.frameBuffer[13 * 320 + 201] = demo::kGreyFirst + 15;
    // Columns 201 and 202 fall in the same 4x4 block, so this dim star competes with the bright
    // one for a single view pixel.
    vga.frameBuffer[13 * 320 + 202] = demo::kGreyFirst + 2;
    vga.frameBuffer[150 * 320 + 6] = demo::kGreyFirst + 2;
    auto view = std::make_unique<pc::PixelView>();
    pc::ResizePixelView(*view, 80, 25);
    pc::BuildPixelCells(*view, vga);
    // Cells are packed by the view's width and counted from the view's own corner, without the
    // origin on the terminal.
    const auto cellAt = [&](int column, int row) {
        return view->cells[static_cast<std::size_t>(row * view->viewColumns + column)];
    };
    // Frame (201,13) -> view pixel (50, 3) -> cell (50, 1), lower half; the brighter wins.
    EXPECT_EQ(cellAt(50, 1).bottom, pc::DacColour(vga, demo::kGreyFirst + 15));
    // The upper half covers frame rows 8 to 11, which are black; the star in row 13 must not
    // spread into it.
    EXPECT_EQ(cellAt(50, 1).top, 0u);
    // Frame (6,150) -> view pixel (1, 37) -> cell (1, 18), lower half.
    EXPECT_EQ(cellAt(1, 18).bottom, pc::DacColour(vga, demo::kGreyFirst + 2));
    int lit = 0;
    for (int i = 0; i < view->viewColumns * view->viewRows; ++i)
        lit += (view->cells[static_cast<std::size_t>(i)].top != 0) +
               (view->cells[static_cast<std::size_t>(i)].bottom != 0);
    // Three pixels were set, but two share a block, so exactly two halves are lit.
    EXPECT_EQ(lit, 2);
}

TEST(PixelView, ResizeRepaintsFromAClearScreen) {
    const pc::Vga vga = demo::FirstFrame();
    auto view = std::make_unique<pc::PixelView>();
    auto out = std::make_unique<pc::PixelFrameBuffer>();
    pc::ResizePixelView(*view, 320, 100);
    // The bytes are dropped on purpose: the view now holds a sent picture, which the resize has to
    // forget.
    Encode(*view, vga, *out);
    pc::ResizePixelView(*view, 100, 40);
    VtermView screen(100, 40);
    // The text lands on row 0, above the view, so drawing the picture's cells would not remove it;
    // only a clear does.
    screen.Feed("garbage everywhere");
    screen.Feed(Encode(*view, vga, *out));
    EXPECT_EQ(screen.RowText(0), "");
    // The view is 100x31 cells starting at row 4; the logo band covers its middle.
    EXPECT_EQ(view->originRow, 4);
    const ViewCell logo = screen.Cell(50, 4 + 16);
    EXPECT_NE(logo.background.rgb, 0u);
}

// The xterm palette entry nearest to a DAC entry's colour.
int Xterm256(const pc::Vga& vga, int entry) {
    // Each DAC entry takes three bytes, so entry 5 starts at byte 15.
    return pc::NearestXterm256(pc::DacRgb(&vga.dac[static_cast<std::size_t>(entry) * 3]));
}

// In 256 colours every pixel shows as the palette entry nearest its DAC colour; after a DAC
// change the cells of that colour come again in the new entry, and only they.
TEST(PixelView, TwoFiftySixColoursFollowTheDac) {
    pc::Vga vga = demo::FirstFrame();
    auto view = std::make_unique<pc::PixelView>();
    auto out = std::make_unique<pc::PixelFrameBuffer>();
    view->tier = pc::ColourTier::Xterm256;
    pc::ResizePixelView(*view, 320, 100);
    pc::test::VtermView screen(320, 100);
    // The lambda captures by reference, so the second call checks against the changed DAC. A
    // failed ASSERT leaves only the lambda, and the test goes on.
    const auto expectShown = [&] {
        for (int row = 0; row < 100; ++row) {
            for (int column = 0; column < 320; ++column) {
                const pc::test::ViewCell cell = screen.Cell(column, row);
                const auto pixel = [&](int y) {
                    return vga.frameBuffer[static_cast<std::size_t>(y * 320 + column)];
                };
                ASSERT_EQ(cell.background.index, Xterm256(vga, pixel(2 * row + 1)))
                    << column << "," << row;
                // Two different DAC colours may share a nearest entry, so a cell without the half
                // block is right whenever the entries agree, even if the pixel bytes differ.
                if (cell.glyph == kUpperHalfBlock)
                    ASSERT_EQ(cell.foreground.index, Xterm256(vga, pixel(2 * row)))
                        << column << "," << row;
                else
                    ASSERT_EQ(Xterm256(vga, pixel(2 * row)), Xterm256(vga, pixel(2 * row + 1)));
            }
        }
    };
    const std::size_t fullBytes = Encode(*view, vga, *out).size();
    screen.Feed(out->View());
    expectShown();

    const std::uint8_t logoColour = demo::LogoPixel(0, demo::kLogoTop);
    std::uint8_t* rgb = &vga.dac[std::size_t{logoColour} * 3];
    // This must be read before the DAC is written below.
    const int before = Xterm256(vga, logoColour);
    rgb[0] = 63; // pure red: entry 196
    rgb[1] = rgb[2] = 0;
    // If the nearest entry stayed the same, there would be nothing to send and the byte counts
    // below would prove nothing.
    ASSERT_NE(Xterm256(vga, logoColour), before);
    // No pixel byte has changed, so the encoder has to find these cells by their resulting colour.
    const std::size_t changeBytes = Encode(*view, vga, *out).size();
    EXPECT_GT(changeBytes, 0u);
    EXPECT_LT(changeBytes, fullBytes / 10);
    screen.Feed(out->View());
    expectShown();
}

} // namespace
