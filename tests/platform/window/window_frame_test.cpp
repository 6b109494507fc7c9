// The window's picture: view shape, sampling tables, exact copies at whole sizes, blends
// between rows, letterbox, and which rows are redrawn after a change.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/demo_frame.h"
#include "platform/window/window_frame.h"

namespace {

struct Canvas {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    Canvas(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0xDEADBEEF) {}
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
    int Pitch() const { return width * 4; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::uint32_t Expected(const pc::Vga& vga, int x, int y) {
    return pc::DacPixel(
        pc::PixelLayout{},
        &vga.dac[vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)] * 3u]);
}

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
        if (y > 0) {
            EXPECT_GE(sample.first, rows[static_cast<std::size_t>(y - 1)].first);
        }
    }
    EXPECT_EQ(rows[0].first, 0);
    EXPECT_EQ(rows[479].first, 199);
    EXPECT_GT(blended, 0);
    EXPECT_LT(blended, 240); // most view rows are plain copies of one frame row
}

TEST(WindowFrame, WholeSizeRowsShowTheFramePixelsAndTheLetterboxIsBlack) {
    const pc::Vga vga = demo::FirstFrame();
    Canvas canvas(800, 480);
    pc::WindowFrame frame;
    pc::ResizeWindowFrame(frame, canvas.width, canvas.height, pc::PixelLayout{});
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    ASSERT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 1);
    EXPECT_EQ(rects[0], (pc::ViewRect{0, 0, 800, 480}));
    for (int y = 0; y < 480; ++y) {
        EXPECT_EQ(canvas.At(0, y), 0u);
        EXPECT_EQ(canvas.At(79, y), 0u);
        EXPECT_EQ(canvas.At(720, y), 0u);
        EXPECT_EQ(canvas.At(799, y), 0u);
        const pc::FrameSample sample = frame.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t shown = canvas.At(80 + x, y);
            if (sample.weight == 0) {
                ASSERT_EQ(shown, Expected(vga, x / 2, sample.first)) << x << "," << y;
            } else {
                ASSERT_EQ(shown,
                          pc::BlendPixels(Expected(vga, x / 2, sample.first),
                                          Expected(vga, x / 2, sample.second), sample.weight))
                    << x << "," << y;
            }
        }
    }
}

TEST(WindowFrame, OnlyChangedRowsAreRedrawn) {
    pc::Vga vga = demo::FirstFrame();
    Canvas canvas(640, 480);
    pc::WindowFrame frame;
    pc::ResizeWindowFrame(frame, canvas.width, canvas.height, pc::PixelLayout{});
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects);
    EXPECT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 0);

    // One pixel in frame row 100 (view rows 240-241 and the blends that touch it).
    vga.frameBuffer[100 * 320 + 7] = 200;
    const std::vector<std::uint32_t> before = canvas.pixels;
    ASSERT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 1);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].width, 640);
    EXPECT_LE(rects[0].y, 240);
    EXPECT_GE(rects[0].y + rects[0].height, 242);
    EXPECT_LE(rects[0].height, 4);
    int plainRow = 0;
    while (frame.rows[static_cast<std::size_t>(plainRow)].first != 100 ||
           frame.rows[static_cast<std::size_t>(plainRow)].weight != 0)
        ++plainRow;
    EXPECT_EQ(canvas.At(14, plainRow), Expected(vga, 7, 100));
    EXPECT_EQ(canvas.At(15, plainRow), Expected(vga, 7, 100));
    for (int y = 0; y < 480; ++y) {
        if (y >= rects[0].y && y < rects[0].y + rects[0].height) continue;
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(canvas.At(x, y), before[static_cast<std::size_t>(y * 640 + x)])
                << x << "," << y;
    }

    // Two separate rows: two bands.
    vga.frameBuffer[10 * 320] = 201;
    vga.frameBuffer[190 * 320] = 202;
    EXPECT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 2);

    // A palette change redraws the whole view.
    vga.dac[3 * 200] = 1;
    ASSERT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 1);
    EXPECT_EQ(rects[0], (pc::ViewRect{0, 0, 640, 480}));
}

TEST(WindowFrame, ManyScatteredRowsStayWithinTheRectLimit) {
    pc::Vga vga = demo::FirstFrame();
    Canvas canvas(640, 480);
    pc::WindowFrame frame;
    pc::ResizeWindowFrame(frame, canvas.width, canvas.height, pc::PixelLayout{});
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects);
    for (int y = 0; y < 200; y += 3) vga.frameBuffer[static_cast<std::size_t>(y * 320)] ^= 1;
    const int count = pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects);
    ASSERT_EQ(count, pc::kMaxUpdateRects);
    // Every changed view row lies in some rect.
    for (int y = 0; y < 200; y += 3) {
        const int viewRow = y * 480 / 200 + 1;
        bool covered = false;
        for (int i = 0; i < count; ++i)
            covered = covered || (viewRow >= rects[static_cast<std::size_t>(i)].y &&
                                  viewRow < rects[static_cast<std::size_t>(i)].y +
                                                rects[static_cast<std::size_t>(i)].height);
        EXPECT_TRUE(covered) << y;
    }
}

TEST(WindowFrame, TextModeShowsABlackView) {
    pc::Vga vga = demo::FirstFrame();
    Canvas canvas(640, 480);
    pc::WindowFrame frame;
    pc::ResizeWindowFrame(frame, canvas.width, canvas.height, pc::PixelLayout{});
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects);
    vga.mode = pc::kModeText;
    ASSERT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 1);
    for (std::uint32_t pixel : canvas.pixels) ASSERT_EQ(pixel, 0u);
    EXPECT_EQ(pc::RenderWindowFrame(frame, vga, canvas.Bytes(), canvas.Pitch(), rects), 0);
}

TEST(WindowFrame, PixelLayoutPlacesTheChannels) {
    const std::uint8_t rgb[3] = {63, 32, 1}; // 6-bit levels
    EXPECT_EQ(pc::DacPixel(pc::PixelLayout{16, 8, 0}, rgb), 0xFF8204u);
    EXPECT_EQ(pc::DacPixel(pc::PixelLayout{0, 8, 16}, rgb), 0x0482FFu);
    EXPECT_EQ(pc::BlendPixels(0x00FF0000u, 0x000000FFu, 128), 0x007F007Fu);
    EXPECT_EQ(pc::BlendPixels(0xFF00FF00u, 0xFF00FF00u, 77), 0xFF00FF00u);
}

} // namespace
