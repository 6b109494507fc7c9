// The window's picture: view shape, sampling tables, every view pixel of the frame and of the
// text picture from its samples, letterbox, and which tiles are redrawn after a change: only
// the changed ones, and always enough that the window matches a fresh render.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/kit/text_renderer.h"
#include "platform/window/window_frame.h"
#include "tests/support/demo_frame.h"

namespace {

// Value that a canvas holds before any render. A letterbox pixel the renderer skips keeps it and
// so differs from the expected black, and cannot pass by luck as a zero-filled buffer would let
// it.
constexpr std::uint32_t kUnwritten = 0xDEADBEEF;

// A 32-bit pixel buffer in the role of the window surface. Rows are packed with no padding, so At
// and the whole-buffer comparisons can index with y * width + x. The pixels are kept between
// renders, which is what lets the tests see what a partial redraw left alone.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    Canvas(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kUnwritten) {}
    // The renderer takes bytes, the tests compare whole pixels; both see the same storage. The
    // vector is not resized after construction, so the pointer stays good.
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
    // In bytes, not pixels: 640 pixels wide gives 2560.
    int Pitch() const { return width * 4; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A window of the given size with its picture; the frame is on the heap (it holds the text
// pictures).
struct Window {
    Canvas canvas;
    std::unique_ptr<pc::WindowFrame> frame = std::make_unique<pc::WindowFrame>();
    // Rewritten by Show. Only the first entries, as many as the last Show returned, belong to that
    // render, so InRects needs that count.
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    // The frame gets its view, samples and palette from the resize, so it has to come before the
    // first Show.
    Window(int width, int height) : canvas(width, height) {
        pc::ResizeWindowFrame(*frame, width, height, pc::PixelLayout{});
    }
    // Both overloads return the number of rects and draw through the same frame onto the same
    // canvas, so a second call redraws only what differs from the last picture, whichever source
    // that came from.
    int Show(const pc::Vga& vga) {
        return pc::RenderWindowFrame(*frame, vga, canvas.Bytes(), canvas.Pitch(), rects);
    }
    int Show(const pc::TextScreen& text, std::uint64_t retraceCount) {
        return pc::RenderWindowText(*frame, text, retraceCount, canvas.Bytes(), canvas.Pitch(),
                                    rects);
    }
    // Right and bottom edges are exclusive: a rect with x 0 and width 16 holds columns 0 to 15.
    bool InRects(int count, int x, int y) const {
        for (int i = 0; i < count; ++i) {
            const pc::ViewRect& r = rects[static_cast<std::size_t>(i)];
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
        }
        return false;
    }
};

// The expected colour of one frame pixel: its byte is an index into the DAC, where an entry takes
// three bytes, so index 200 starts at byte 600.
std::uint32_t FramePixel(const pc::Vga& vga, int x, int y) {
    return pc::DacPixel(
        pc::PixelLayout{},
        &vga.dac[vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)] * 3u]);
}

// A text screen with every character in a colour of its own and the cursor on row 3.
pc::TextScreen DemoText() {
    pc::TextScreen text{};
    for (int row = 0; row < pc::kTextRows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            const auto cell = static_cast<std::size_t>(pc::CellOffset(column, row));
            // The character codes run on across rows and wrap after 255: row 3, column 16 is cell
            // 256 and gets code 0 again.
            text.cells[cell] = static_cast<std::uint8_t>((row * pc::kTextColumns + column) % 256);
            // The remainder keeps bit 7 of the attribute clear. Neighbours in a row get different
            // attributes, so a cell drawn from the wrong column shows up.
            text.cells[cell + 1] = static_cast<std::uint8_t>((row * 7 + column) % 128);
        }
    }
    // Cursor positions count from 1 while CellOffset counts from 0, so column 5, row 3 is cell (4,
    // 2), the one the blink test expects to be redrawn.
    text.cursorColumn = 5;
    text.cursorRow = 3;
    return text;
}

// The picture a window shows of a source, as a 2-D function for the expected image.
struct SourcePicture {
    // Needed to turn x, y into an index; the height is not kept and At checks no bounds.
    int width = 0;
    std::vector<std::uint32_t> pixels; // 32-bit
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

SourcePicture FramePicture(const pc::Vga& vga) {
    SourcePicture picture{pc::kGraphicsWidth, {}};
    // Row by row, left to right, because At reads the pixels back in that order.
    for (int y = 0; y < pc::kGraphicsHeight; ++y)
        for (int x = 0; x < pc::kGraphicsWidth; ++x)
            picture.pixels.push_back(FramePixel(vga, x, y));
    return picture;
}

// Renders the whole screen from scratch, with no tiles or remembered state, so it can serve as the
// reference for partial redraws.
SourcePicture TextPicture(const pc::TextScreen& text, std::uint64_t retraceCount) {
    // One buffer shared by all calls. The colours are copied into the returned picture, so a later
    // call does not alter an earlier result.
    static std::array<std::uint8_t, pc::kTextPictureBytes> indexed{};
    pc::RenderTextScreen(text, retraceCount, indexed);
    pc::WindowFrame palettes;
    // The resize is what fills textPalette for the pixel layout. Nothing is rendered with this
    // frame, so a tiny size will do.
    pc::ResizeWindowFrame(palettes, 4, 3, pc::PixelLayout{});
    SourcePicture picture{pc::kTextPictureWidth, {}};
    for (const std::uint8_t colour : indexed)
        picture.pixels.push_back(palettes.textPalette[colour]);
    return picture;
}

// Blends across first, then down. Blending drops fractions and the tests compare exactly, so the
// order matters. With weight 0 only the first sample is read.
std::uint32_t Sampled(const SourcePicture& picture, pc::FrameSample column, pc::FrameSample row) {
    const auto across = [&](int y) {
        const std::uint32_t first = picture.At(column.first, y);
        return column.weight == 0
                   ? first
                   : pc::BlendPixels(first, picture.At(column.second, y), column.weight);
    };
    const std::uint32_t top = across(row.first);
    return row.weight == 0 ? top : pc::BlendPixels(top, across(row.second), row.weight);
}

// Every view pixel from its column and row samples; the letterbox black.
void ExpectSampledView(const Window& window, const SourcePicture& picture, std::string_view name) {
    const pc::ViewRect view = window.frame->view;
    int wrong = 0;
    for (int y = 0; y < window.canvas.height; ++y) {
        for (int x = 0; x < window.canvas.width; ++x) {
            const bool inside =
                x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height;
            // The sample tables are indexed from the view's corner, not the window's: at 800x480
            // the view starts at x 80, so window column 80 uses columns[0].
            const std::uint32_t expected =
                inside
                    ? Sampled(picture, window.frame->columns[static_cast<std::size_t>(x - view.x)],
                              window.frame->rows[static_cast<std::size_t>(y - view.y)])
                    : 0u;
            if (window.canvas.At(x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << name << ": pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0) << name;
}

// The tighter side decides: in 800x480 the height allows 480 * 4 / 3 = 640 columns, and the 160
// left over are split into 80 on each side. In 321x241 the height rounds down to 240 and the odd
// spare row goes below.
TEST(WindowFrame, ViewIsTheLargestCentred4By3Rectangle) {
    const struct {
        int width, height;
        pc::ViewRect view;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},       {960, 720, {0, 0, 960, 720}},
        {800, 480, {80, 0, 640, 480}},      {640, 600, {0, 60, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}}, {321, 241, {0, 0, 321, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::FitView(c.width, c.height), c.view) << c.width << "x" << c.height;
}

TEST(WindowFrame, SamplesCopyExactlyAtWholeFactorsAndBlendBetween) {
    std::array<pc::FrameSample, 640> columns{};
    pc::BuildSamples(320, 640, 2, columns);
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(columns[static_cast<std::size_t>(x)].first, x / 2);
        EXPECT_EQ(columns[static_cast<std::size_t>(x)].weight, 0);
    }
    // 200 rows -> 400 sharp rows -> 480 view rows: 1.2 view rows per sharp row; a blend only
    // where a sharp row boundary that is also a frame row boundary falls inside a view row.
    std::array<pc::FrameSample, 480> rows{};
    // Frame row k ends at view position 2.4 * k. For k = 1 that is 2.4, inside view row 2, which
    // blends frame rows 0 and 1. For k = 5 it is exactly 12, so no row is shared. By that rule 160
    // of the 480 rows blend.
    pc::BuildSamples(200, 480, 2, rows);
    int blended = 0;
    for (int y = 0; y < 480; ++y) {
        const pc::FrameSample sample = rows[static_cast<std::size_t>(y)];
        EXPECT_LE(sample.first, 199);
        EXPECT_LE(sample.second, 199);
        if (sample.weight != 0) {
            EXPECT_EQ(sample.second, sample.first + 1) << y;
            ++blended;
        }
        // The source row may repeat but must not step back, or the picture would fold over itself.
        if (y > 0) {
            EXPECT_GE(sample.first, rows[static_cast<std::size_t>(y - 1)].first);
        }
    }
    EXPECT_EQ(rows[0].first, 0);
    EXPECT_EQ(rows[479].first, 199);
    EXPECT_GT(blended, 0);
    EXPECT_LT(blended, 240); // most view rows are plain copies of one frame row
}

TEST(WindowFrame, EveryViewPixelIsItsSamplesBlendedAndTheLetterboxIsBlack) {
    const pc::Vga vga = demo::FirstFrame();
    const pc::TextScreen text = DemoText();
    const SourcePicture frame = FramePicture(vga);
    const SourcePicture textOn = TextPicture(text, 0);
    const struct {
        std::string_view name;
        bool isText;
        int width, height;
        // The view size over the picture size, rounded down but at least 1. 1000x600 has an
        // 800x600 view: 800 / 320 gives 2 and 600 / 200 gives 3. Text at 640 columns is narrower
        // than its 720-column picture and still gets 1.
        int scaleX, scaleY; // the whole-number steps
    } cases[] = {
        {"frame 800x480", false, 800, 480, 2, 2},
        {"frame 1000x600", false, 1000, 600, 2, 3},
        {"frame 333x250", false, 333, 250, 1, 1},
        {"text 1440x1080", true, 1440, 1080, 2, 2},
        {"text 960x720", true, 960, 720, 1, 1},
        {"text 640x480 (smaller)", true, 640, 480, 1, 1},
        {"text 1920x1440", true, 1920, 1440, 2, 3},
    };
    for (const auto& c : cases) {
        Window window(c.width, c.height);
        ASSERT_EQ(c.isText ? window.Show(text, 0) : window.Show(vga), 1) << c.name;
        // The first render reports the whole window, letterbox included; a later full redraw
        // reports the view alone.
        EXPECT_EQ(window.rects[0], (pc::ViewRect{0, 0, c.width, c.height})) << c.name;
        EXPECT_EQ(window.frame->scaleX, c.scaleX) << c.name;
        EXPECT_EQ(window.frame->scaleY, c.scaleY) << c.name;
        ExpectSampledView(window, c.isText ? textOn : frame, c.name);
    }
    // At a whole-number width each text picture column is doubled exactly.
    Window window(1440, 1080);
    window.Show(text, 0);
    for (int x = 0; x < 1440; ++x) {
        EXPECT_EQ(window.frame->columns[static_cast<std::size_t>(x)].first, x / 2);
        EXPECT_EQ(window.frame->columns[static_cast<std::size_t>(x)].weight, 0);
    }
}

// One frame change at 640x480 (columns doubled exactly, rows 2.4 times with blends).
struct TileCase {
    std::string_view name;
    std::vector<std::array<int, 2>> pixels;  // x, y
    // In the order the renderer returns the rects: left to right, then down.
    std::vector<std::array<int, 2>> columns; // per rect: view columns [begin, end)
};

TEST(WindowFrame, OnlyTheChangedTilesAreRedrawn) {
    // A tile is 8 by 8 frame pixels, so 16 view columns here. Pixel 7 is in tile 0 and pixel 8 in
    // tile 1, whose ranges [0, 16) and [16, 32) join. Pixel 300 is in tile 37, which starts at
    // view column 592.
    const TileCase cases[] = {
        {"one pixel", {{7, 100}}, {{0, 16}}},
        {"two pixels of one tile", {{0, 96}, {7, 103}}, {{0, 16}}},
        {"neighbouring tiles join", {{7, 100}, {8, 100}}, {{0, 32}}},
        {"one unchanged tile between", {{0, 100}, {16, 100}}, {{0, 16}, {32, 48}}},
        {"far apart in a row", {{0, 100}, {300, 100}}, {{0, 16}, {592, 608}}},
        {"two tile rows", {{0, 0}, {319, 199}}, {{0, 16}, {624, 640}}},
    };
    for (const TileCase& c : cases) {
        pc::Vga vga = demo::FirstFrame();
        Window window(640, 480);
        window.Show(vga);
        const std::vector<std::uint32_t> before = window.canvas.pixels;
        for (const auto& [x, y] : c.pixels)
            vga.frameBuffer[static_cast<std::size_t>(y * 320 + x)] ^= 0x55;
        const int count = window.Show(vga);
        ASSERT_EQ(count, static_cast<int>(c.columns.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            const pc::ViewRect& rect = window.rects[static_cast<std::size_t>(i)];
            const auto expected = c.columns[static_cast<std::size_t>(i)];
            EXPECT_EQ(rect.x, expected[0]) << c.name << " rect " << i;
            EXPECT_EQ(rect.x + rect.width, expected[1]) << c.name << " rect " << i;
            // A tile is 19.2 view rows high; 19 + 2 leaves room for a partly covered row at both
            // ends.
            EXPECT_LE(rect.height, 8 * 480 / 200 + 2) << c.name << " rect " << i;
        }
        // Each changed pixel's view rows lie in a rect; nothing outside the rects was written.
        for (const auto& [x, y] : c.pixels) {
            // One row past the pixel's start, clear of a row blended with the pixel above: y 103
            // starts at 247.2, and row 248 lies wholly inside it.
            const int viewRow = y * 480 / 200 + 1;
            EXPECT_TRUE(window.InRects(count, 2 * x, viewRow)) << c.name << " " << x << "," << y;
        }
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (window.InRects(count, x, y)) continue;
                ASSERT_EQ(window.canvas.At(x, y), before[static_cast<std::size_t>(y * 640 + x)])
                    << c.name << " " << x << "," << y;
            }
        }
        // A render with no change since the last must report nothing, which shows that the
        // previous one recorded what it drew.
        EXPECT_EQ(window.Show(vga), 0) << c.name;
    }
}

TEST(WindowFrame, APaletteChangeOrAnotherSourceRedrawsTheWholeView) {
    pc::Vga vga = demo::FirstFrame();
    Window window(800, 480);
    window.Show(vga);
    // One level of one DAC entry is enough for a full redraw. The rect leaves out the 80 letterbox
    // columns on each side, which the first render already blackened.
    vga.dac[3 * 200] = 1;
    ASSERT_EQ(window.Show(vga), 1);
    EXPECT_EQ(window.rects[0], (pc::ViewRect{80, 0, 640, 480}));
    const pc::TextScreen text = DemoText();
    ASSERT_EQ(window.Show(text, 0), 1);
    EXPECT_EQ(window.rects[0], (pc::ViewRect{80, 0, 640, 480}));
    ExpectSampledView(window, TextPicture(text, 0), "text after the frame");
    // The frame has not changed since it was last shown, but the canvas now holds text, so
    // comparing frame pixels alone would wrongly redraw nothing.
    ASSERT_EQ(window.Show(vga), 1);
    ExpectSampledView(window, FramePicture(vga), "the frame after text");
}

// Changes in step after step, in windows whose samples blend across tile edges: the window
// always matches a fresh render of the same source, and the rects cover every pixel written.
TEST(WindowFrame, RedrawnTilesAlwaysMatchAFreshRender) {
    const struct {
        int width, height;
    } sizes[] = {{640, 480}, {1000, 600}, {333, 250}, {1920, 1440}};
    for (const auto& size : sizes) {
        pc::Vga vga = demo::FirstFrame();
        Window window(size.width, size.height);
        window.Show(vga);
        for (std::uint64_t step = 1; step <= 6; ++step) {
            demo::DrawMotion(vga, step * 5);
            for (int i = 0; i < 60; ++i) // scattered pixels in the logo too
                vga.frameBuffer[static_cast<std::size_t>((i * 7919 + static_cast<int>(step) * 31) %
                                                         pc::kFrameBufferBytes)] ^= 0x0F;
            // Taken anew in each step, so that uncovered counts only what this step's render
            // wrote.
            const std::vector<std::uint32_t> before = window.canvas.pixels;
            const int count = window.Show(vga);
            // An assertion that stops the test, because InRects would read past the array with a
            // larger count.
            ASSERT_LE(count, pc::kMaxUpdateRects);
            // A new window has no earlier picture to compare with, so its first render draws
            // everything.
            Window fresh(size.width, size.height);
            fresh.Show(vga);
            int stale = 0;
            int uncovered = 0;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const auto at = static_cast<std::size_t>(y * size.width + x);
                    stale += window.canvas.pixels[at] != fresh.canvas.pixels[at] ? 1 : 0;
                    // A pixel can be right on the canvas and still fail here: a host that copies
                    // only the rects to the screen would go on showing the old one.
                    uncovered +=
                        window.canvas.pixels[at] != before[at] && !window.InRects(count, x, y);
                }
            }
            EXPECT_EQ(stale, 0) << size.width << "x" << size.height << " step " << step;
            EXPECT_EQ(uncovered, 0) << size.width << "x" << size.height << " step " << step;
        }
    }
}

TEST(WindowFrame, ScatteredTilesStayWithinTheRectLimit) {
    pc::Vga vga = demo::FirstFrame();
    Window window(640, 480);
    window.Show(vga);
    // Every other tile of every tile row: 500 runs before joining.
    for (int tileRow = 0; tileRow < 25; ++tileRow)
        for (int tileColumn = 0; tileColumn < 40; tileColumn += 2)
            vga.frameBuffer[static_cast<std::size_t>(tileRow * 8 * 320 + tileColumn * 8)] ^= 1;
    // 25 tile rows with 20 changed tiles each. To stay within the limit, rects may take in
    // unchanged tiles, so the test checks that the changed ones are covered, not that the rects
    // are tight.
    const int count = window.Show(vga);
    EXPECT_LE(count, pc::kMaxUpdateRects);
    // At least one rect per tile row.
    EXPECT_GE(count, 25);
    for (int tileRow = 0; tileRow < 25; ++tileRow)
        for (int tileColumn = 0; tileColumn < 40; tileColumn += 2)
            EXPECT_TRUE(window.InRects(count, tileColumn * 16, tileRow * 8 * 480 / 200 + 1))
                << tileColumn << "," << tileRow;
}

// The view area of a text cell at 960x720: 4/3 view pixels per picture column, 1.8 per row.
bool CoversCellOnly(const pc::ViewRect& rect, int column, int row) {
    // A cell is 12 view columns wide and 28.8 rows high, so cell (40, 12) starts at 480, 345. The
    // limits below allow for edge pixels shared with the neighbouring cells.
    const int left = column * 9 * 960 / 720;
    const int top = row * 16 * 720 / 400;
    return rect.x <= left + 1 && rect.x + rect.width >= left + 11 && rect.width <= 14 &&
           rect.y <= top + 1 && rect.y + rect.height >= top + 28 && rect.height <= 31;
}

TEST(WindowFrame, ATextCellChangeAndACursorBlinkRedrawOneCell) {
    pc::TextScreen text = DemoText();
    Window window(960, 720);
    ASSERT_EQ(window.Show(text, 0), 1);
    EXPECT_EQ(window.Show(text, 15), 0); // the cursor is on for retraces 0-15

    // Changes the character and not its attribute. The next render keeps retrace 15, so the
    // cursor's blink adds no second rect.
    text.cells[static_cast<std::size_t>(pc::CellOffset(40, 12))] ^= 0x20;
    ASSERT_EQ(window.Show(text, 15), 1);
    EXPECT_TRUE(CoversCellOnly(window.rects[0], 40, 12));

    ASSERT_EQ(window.Show(text, 16), 1); // off for 16-31
    EXPECT_TRUE(CoversCellOnly(window.rects[0], 4, 2));
    EXPECT_EQ(window.Show(text, 31), 0);
    ASSERT_EQ(window.Show(text, 32), 1);
    EXPECT_TRUE(CoversCellOnly(window.rects[0], 4, 2));
    ExpectSampledView(window, TextPicture(text, 32), "after the blinks");

    text.cursorShape = pc::CursorShape::Hidden;
    // Retrace 33 is in an on half, so hiding the cursor has something to erase. At 48 a visible
    // cursor would go off.
    ASSERT_EQ(window.Show(text, 33), 1);
    EXPECT_TRUE(CoversCellOnly(window.rects[0], 4, 2));
    EXPECT_EQ(window.Show(text, 48), 0); // a hidden cursor never blinks
}

// Step after step of what a program does to the text screen: the window always shows the
// picture the renderer draws of the whole screen at that retrace.
TEST(WindowFrame, TextRedrawsAlwaysMatchAFreshRender) {
    struct Step {
        std::string_view name;
        void (*change)(pc::TextScreen&);
        std::uint64_t retraceCount;
    };
    // The steps build on each other. The retrace count divided by 16 gives the cursor's half: even
    // is on, odd is off, so 50 (3) is off and 64 (4) is on. The moves cover a cursor that is
    // shown, blinked off and hidden, since its old cell needs erasing only when it was drawn.
    const Step steps[] = {
        {"start", [](pc::TextScreen&) {}, 0},
        {"a letter typed, the cursor on",
         [](pc::TextScreen& t) {
             t.cells[static_cast<std::size_t>(pc::CellOffset(4, 2))] = 'Q';
             t.cursorColumn = 6;
         },
         3},
        {"the blink off", [](pc::TextScreen&) {}, 16},
        {"moved while off", [](pc::TextScreen& t) { t.cursorRow = 20; }, 20},
        {"the blink on at the new place", [](pc::TextScreen&) {}, 32},
        {"moved while on", [](pc::TextScreen& t) { t.cursorColumn = 7; }, 33},
        {"colours of a whole row",
         [](pc::TextScreen& t) {
             // Cell row 20 counts from 0, while the cursor's row 20 counts from 1, so the
             // recoloured row is the one below the cursor.
             for (int column = 0; column < pc::kTextColumns; ++column)
                 t.cells[static_cast<std::size_t>(pc::CellOffset(column, 20) + 1)] = 0x1E;
         },
         33},
        {"hidden", [](pc::TextScreen& t) { t.cursorShape = pc::CursorShape::Hidden; }, 34},
        {"moved while hidden", [](pc::TextScreen& t) { t.cursorColumn = 80; }, 40},
        {"shown again in the off half",
         [](pc::TextScreen& t) { t.cursorShape = pc::CursorShape::Normal; }, 50},
        {"on in the last cell", [](pc::TextScreen& t) { t.cursorRow = 25; }, 64},
        {"the screen cleared", [](pc::TextScreen& t) { t = pc::TextScreen{}; }, 65},
    };
    pc::TextScreen text = DemoText();
    Window window(960, 720);
    for (const Step& step : steps) {
        step.change(text);
        // The same window is used throughout, so a pixel missed in one step can still fail in a
        // later one.
        window.Show(text, step.retraceCount);
        ExpectSampledView(window, TextPicture(text, step.retraceCount), step.name);
    }
}

TEST(WindowFrame, PixelLayoutPlacesTheChannels) {
    const std::uint8_t rgb[3] = {63, 32, 1}; // 6-bit levels
    // The layout gives the bit positions of red, green and blue. A 6-bit level v widens to (v <<
    // 2) | (v >> 4): 63 to FF, 32 to 82, 1 to 04.
    EXPECT_EQ(pc::DacPixel(pc::PixelLayout{16, 8, 0}, rgb), 0xFF8204u);
    EXPECT_EQ(pc::DacPixel(pc::PixelLayout{0, 8, 16}, rgb), 0x0482FFu);
    // The weight is the second pixel's share out of 256: 255 * 128 / 256 is 127.5, cut to 7F in
    // both channels.
    EXPECT_EQ(pc::BlendPixels(0x00FF0000u, 0x000000FFu, 128), 0x007F007Fu);
    // Equal pixels must come back unchanged, the top byte too, or flat areas would shift in colour
    // at blended rows.
    EXPECT_EQ(pc::BlendPixels(0xFF00FF00u, 0xFF00FF00u, 77), 0xFF00FF00u);
    pc::WindowFrame frame;
    pc::ResizeWindowFrame(frame, 4, 3, pc::PixelLayout{0, 8, 16});
    EXPECT_EQ(frame.textPalette[6], 0x0055AAu); // brown AA5500 with red in the low byte
    EXPECT_EQ(frame.textPalette[9], 0xFF5555u); // light blue 5555FF
}

} // namespace
