// Sample tables, palette expansion and the row-by-row redraw of the window's view.
#include "window_frame.h"

#include <algorithm>
#include <cstring>

#include "platform/kit/colour.h"

namespace pc {

namespace {

constexpr int kWeightOne = 256;
constexpr std::uint32_t kBlack = 0;

void FillRect(std::uint8_t* pixels, int pitchBytes, const ViewRect& rect, std::uint32_t value) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitchBytes);
        std::fill(row + rect.x, row + rect.x + rect.width, value);
    }
}

void ScaleLine(WindowFrame& frame, const std::uint8_t* source, std::uint32_t* line) {
    const int width = frame.view.width;
    for (int x = 0; x < width; ++x) {
        const FrameSample sample = frame.columns[static_cast<std::size_t>(x)];
        const std::uint32_t first = frame.palette[source[sample.first]];
        line[x] = sample.weight == 0
                      ? first
                      : BlendPixels(first, frame.palette[source[sample.second]], sample.weight);
    }
}

// Marks the frame rows that differ from the shown frame; all of them after a palette change.
bool FindChangedRows(WindowFrame& frame, const Vga& vga) {
    const bool paletteChanged = vga.dac != frame.shownDac;
    if (paletteChanged) {
        frame.shownDac = vga.dac;
        for (int entry = 0; entry < kPaletteEntries; ++entry)
            frame.palette[static_cast<std::size_t>(entry)] =
                DacPixel(frame.pixelLayout, &vga.dac[static_cast<std::size_t>(entry) * 3]);
    }
    const bool all = paletteChanged || frame.wholeWindow || frame.shownMode != vga.mode;
    bool any = false;
    for (int y = 0; y < kGraphicsHeight; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * kGraphicsWidth;
        const bool changed = all || std::memcmp(&vga.frameBuffer[offset], &frame.shownFrame[offset],
                                                kGraphicsWidth) != 0;
        frame.rowChanged[static_cast<std::size_t>(y)] = changed;
        any = any || changed;
    }
    return any;
}

// Adds view row y to the band list, joining it to the last band when adjacent. When the list
// is full the last band grows to cover the row (a larger update, never a lost one).
int AddBandRow(const WindowFrame& frame, std::span<ViewRect, kMaxUpdateRects> rects, int count,
               int y) {
    const int top = frame.view.y + y;
    if (count > 0) {
        ViewRect& last = rects[static_cast<std::size_t>(count - 1)];
        if (last.y + last.height == top || count == kMaxUpdateRects) {
            last.height = top + 1 - last.y;
            return count;
        }
    }
    rects[static_cast<std::size_t>(count)] = ViewRect{frame.view.x, top, frame.view.width, 1};
    return count + 1;
}

int DrawChangedRows(WindowFrame& frame, const Vga& vga, std::uint8_t* pixels, int pitchBytes,
                    std::span<ViewRect, kMaxUpdateRects> rects) {
    const std::size_t width = static_cast<std::size_t>(frame.view.width);
    for (int y = 0; y < kGraphicsHeight; ++y) {
        if (!frame.rowChanged[static_cast<std::size_t>(y)]) continue;
        const std::size_t offset = static_cast<std::size_t>(y) * kGraphicsWidth;
        ScaleLine(frame, &vga.frameBuffer[offset],
                  &frame.lines[static_cast<std::size_t>(y) * width]);
        std::memcpy(&frame.shownFrame[offset], &vga.frameBuffer[offset], kGraphicsWidth);
    }
    int count = 0;
    for (int y = 0; y < frame.view.height; ++y) {
        const FrameSample sample = frame.rows[static_cast<std::size_t>(y)];
        const bool changed = frame.rowChanged[sample.first] ||
                             (sample.weight != 0 && frame.rowChanged[sample.second]);
        if (!changed) continue;
        auto* target = reinterpret_cast<std::uint32_t*>(
                           pixels + static_cast<std::ptrdiff_t>(frame.view.y + y) * pitchBytes) +
                       frame.view.x;
        const std::uint32_t* first = &frame.lines[sample.first * width];
        if (sample.weight == 0) {
            std::memcpy(target, first, width * sizeof(std::uint32_t));
        } else {
            const std::uint32_t* second = &frame.lines[sample.second * width];
            for (std::size_t x = 0; x < width; ++x)
                target[x] = BlendPixels(first[x], second[x], sample.weight);
        }
        count = AddBandRow(frame, rects, count, y);
    }
    return count;
}

} // namespace

ViewRect FitView(int windowWidth, int windowHeight) {
    ViewRect view{};
    if (windowWidth * 3 <= windowHeight * 4) {
        view.width = windowWidth;
        view.height = windowWidth * 3 / 4;
    } else {
        view.height = windowHeight;
        view.width = windowHeight * 4 / 3;
    }
    view.x = (windowWidth - view.width) / 2;
    view.y = (windowHeight - view.height) / 2;
    return view;
}

void BuildSamples(int frameLength, int viewLength, int scale, std::span<FrameSample> samples) {
    // View pixel i has its centre at (i + 0.5) * upscaled / view - 0.5 in the upscaled image;
    // in units of 1 / (2 * view): (2i + 1) * upscaled - view.
    const std::int64_t upscaled = static_cast<std::int64_t>(frameLength) * scale;
    const std::int64_t unit = 2 * static_cast<std::int64_t>(viewLength);
    for (int i = 0; i < viewLength; ++i) {
        const std::int64_t position =
            std::max<std::int64_t>(0, (2 * i + 1) * upscaled - viewLength);
        std::int64_t whole = position / unit;
        std::int64_t weight = ((position % unit) * kWeightOne + unit / 2) / unit;
        if (weight == kWeightOne) {
            ++whole;
            weight = 0;
        }
        const std::int64_t next = std::min(whole + 1, upscaled - 1);
        FrameSample sample{};
        sample.first = static_cast<std::uint16_t>(std::min(whole, upscaled - 1) / scale);
        sample.second = static_cast<std::uint16_t>(next / scale);
        sample.weight =
            sample.first == sample.second ? std::uint16_t{0} : static_cast<std::uint16_t>(weight);
        samples[static_cast<std::size_t>(i)] = sample;
    }
}

void ResizeWindowFrame(WindowFrame& frame, int windowWidth, int windowHeight, PixelLayout layout) {
    frame.windowWidth = windowWidth;
    frame.windowHeight = windowHeight;
    frame.view = FitView(windowWidth, windowHeight);
    frame.scaleX = std::max(1, frame.view.width / kGraphicsWidth);
    frame.scaleY = std::max(1, frame.view.height / kGraphicsHeight);
    frame.pixelLayout = layout;
    frame.columns.assign(static_cast<std::size_t>(frame.view.width), FrameSample{});
    frame.rows.assign(static_cast<std::size_t>(frame.view.height), FrameSample{});
    frame.lines.assign(static_cast<std::size_t>(frame.view.width) * kGraphicsHeight, kBlack);
    BuildSamples(kGraphicsWidth, frame.view.width, frame.scaleX, frame.columns);
    BuildSamples(kGraphicsHeight, frame.view.height, frame.scaleY, frame.rows);
    for (int entry = 0; entry < kPaletteEntries; ++entry)
        frame.palette[static_cast<std::size_t>(entry)] =
            DacPixel(layout, &frame.shownDac[static_cast<std::size_t>(entry) * 3]);
    frame.wholeWindow = true;
}

std::uint32_t DacPixel(const PixelLayout& layout, const std::uint8_t* rgb) {
    const Rgb colour = DacRgb(rgb);
    return (std::uint32_t{colour.red} << layout.redShift) |
           (std::uint32_t{colour.green} << layout.greenShift) |
           (std::uint32_t{colour.blue} << layout.blueShift);
}

int RenderWindowFrame(WindowFrame& frame, const Vga& vga, std::uint8_t* pixels, int pitchBytes,
                      std::span<ViewRect, kMaxUpdateRects> rects) {
    const ViewRect window{0, 0, frame.windowWidth, frame.windowHeight};
    const bool whole = frame.wholeWindow;
    if (whole) FillRect(pixels, pitchBytes, window, kBlack);
    if (vga.mode != kModeGraphics) {
        const bool repaint = whole || frame.shownMode != vga.mode;
        if (repaint && !whole) FillRect(pixels, pitchBytes, frame.view, kBlack);
        frame.shownMode = vga.mode;
        frame.wholeWindow = false;
        if (!repaint) return 0;
        rects[0] = whole ? window : frame.view;
        return 1;
    }
    const bool any = FindChangedRows(frame, vga);
    frame.shownMode = vga.mode;
    frame.wholeWindow = false;
    if (!any) return 0;
    const int count = DrawChangedRows(frame, vga, pixels, pitchBytes, rects);
    if (!whole) return count;
    rects[0] = window;
    return 1;
}

} // namespace pc
