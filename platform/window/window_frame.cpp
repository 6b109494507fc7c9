// Sample tables, palette expansion, the tile comparison and the redraw of what changed in
// the window's view.
#include "window_frame.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/kit/colour.h"

namespace pc {

namespace {

constexpr int kWeightOne = 256;
constexpr std::uint32_t kBlack = 0;
constexpr int kMaxSourceHeight = std::max(kFrameShape.height, kTextShape.height);

void FillRect(std::uint8_t* pixels, int pitchBytes, const ViewRect& rect, std::uint32_t value) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitchBytes);
        std::fill(row + rect.x, row + rect.x + rect.width, value);
    }
}

// A picture a render draws from: its shape, its pixels, what the window shows of it, and
// its colours as 32-bit pixels.
struct Source {
    ViewSource kind;
    SourceShape shape;
    const std::uint8_t* pixels;
    std::uint8_t* shown;
    const std::uint32_t* palette;
};

// Changed tiles first..last (inclusive) of one tile row, with the unchanged ones between.
struct TileRun {
    int tileRow = 0;
    int first = 0;
    int last = 0;
};

void LayOutSource(WindowFrame& frame, const Source& source) {
    const SourceShape& shape = source.shape;
    frame.source = source.kind;
    frame.scaleX = std::max(1, frame.view.width / shape.width);
    frame.scaleY = std::max(1, frame.view.height / shape.height);
    BuildSamples(shape.width, frame.view.width, frame.scaleX, frame.columns);
    BuildSamples(shape.height, frame.view.height, frame.scaleY, frame.rows);
    BuildViewSpans(frame.columns,
                   std::span(frame.columnSpans).first(static_cast<std::size_t>(shape.width)));
    BuildViewSpans(frame.rows,
                   std::span(frame.rowSpans).first(static_cast<std::size_t>(shape.height)));
}

ChangeBox& TileChanges(WindowFrame& frame, int tileColumn, int tileRow) {
    return frame.changes[static_cast<std::size_t>(tileRow * kMaxTileColumns + tileColumn)];
}

bool TileChanged(const WindowFrame& frame, int tileColumn, int tileRow) {
    return !frame.changes[static_cast<std::size_t>(tileRow * kMaxTileColumns + tileColumn)].Empty();
}

void Include(ChangeBox& box, int x, int y) {
    const auto column = static_cast<std::int16_t>(x);
    const auto row = static_cast<std::int16_t>(y);
    if (box.Empty()) {
        box = ChangeBox{column, row, column, row};
        return;
    }
    box.left = std::min(box.left, column);
    box.right = std::max(box.right, column);
    box.top = std::min(box.top, row);
    box.bottom = std::max(box.bottom, row);
}

// Compares the source with the shown picture row by row, eight bytes at a time, boxes the
// changed pixels of each tile and takes the changed rows into the shown picture. Returns
// whether any pixel changed.
bool FindChanges(WindowFrame& frame, const Source& source) {
    const SourceShape& shape = source.shape;
    static_assert(kFrameShape.width % 8 == 0 && kTextShape.width % 8 == 0);
    for (int tileRow = 0; tileRow < shape.TileRows(); ++tileRow)
        for (int tileColumn = 0; tileColumn < shape.TileColumns(); ++tileColumn)
            TileChanges(frame, tileColumn, tileRow) = ChangeBox{};
    bool any = false;
    const auto width = static_cast<std::size_t>(shape.width);
    for (int y = 0; y < shape.height; ++y) {
        const std::uint8_t* now = source.pixels + static_cast<std::size_t>(y) * width;
        std::uint8_t* shown = source.shown + static_cast<std::size_t>(y) * width;
        if (std::memcmp(now, shown, width) == 0) continue;
        any = true;
        for (std::size_t x = 0; x < width; x += 8) {
            std::uint64_t nowWord = 0;
            std::uint64_t shownWord = 0;
            std::memcpy(&nowWord, now + x, 8);
            std::memcpy(&shownWord, shown + x, 8);
            if (nowWord == shownWord) continue;
            for (std::size_t at = x; at < x + 8; ++at) {
                if (now[at] == shown[at]) continue;
                const int column = static_cast<int>(at);
                Include(TileChanges(frame, column / shape.tileWidth, y / shape.tileHeight), column,
                        y);
            }
        }
        std::memcpy(shown, now, width);
    }
    return any;
}

// The runs of changed tiles, joined across up to gap unchanged tiles; returns how many there
// are, storing the first kMaxUpdateRects.
int FindRuns(const WindowFrame& frame, const SourceShape& shape, int gap,
             std::span<TileRun, kMaxUpdateRects> runs) {
    int count = 0;
    for (int tileRow = 0; tileRow < shape.TileRows(); ++tileRow) {
        int runEnd = -1; // the last changed tile of the row's open run
        for (int tileColumn = 0; tileColumn < shape.TileColumns(); ++tileColumn) {
            if (!TileChanged(frame, tileColumn, tileRow)) continue;
            const bool joins = runEnd >= 0 && tileColumn - runEnd - 1 <= gap;
            if (!joins) {
                if (count < kMaxUpdateRects)
                    runs[static_cast<std::size_t>(count)] =
                        TileRun{tileRow, tileColumn, tileColumn};
                ++count;
            } else if (count <= kMaxUpdateRects) {
                runs[static_cast<std::size_t>(count - 1)].last = tileColumn;
            }
            runEnd = tileColumn;
        }
    }
    return count;
}

// The runs with the smallest gap that keeps them within the rectangle limit; a gap as wide as
// a tile row leaves one run per row, which always fits.
int CollectRuns(const WindowFrame& frame, const SourceShape& shape,
                std::span<TileRun, kMaxUpdateRects> runs) {
    int count = 0;
    for (int gap = 0; gap <= shape.TileColumns(); ++gap) {
        count = FindRuns(frame, shape, gap, runs);
        if (count <= kMaxUpdateRects) break;
    }
    return count;
}

// The view pixels that read source pixels first..last (inclusive) of an axis.
ViewSpan SpanOf(const std::span<const ViewSpan> spans, int first, int last) {
    return ViewSpan{spans[static_cast<std::size_t>(first)].begin,
                    spans[static_cast<std::size_t>(last)].end};
}

ViewRect ViewArea(const WindowFrame& frame, int left, int top, int right, int bottom) {
    const ViewSpan columns = SpanOf(frame.columnSpans, left, right);
    const ViewSpan rows = SpanOf(frame.rowSpans, top, bottom);
    return ViewRect{frame.view.x + columns.begin, frame.view.y + rows.begin,
                    columns.end - columns.begin, rows.end - rows.begin};
}

ViewRect RunArea(const WindowFrame& frame, const SourceShape& shape, const TileRun& run) {
    return ViewArea(frame, run.first * shape.tileWidth, run.tileRow * shape.tileHeight,
                    (run.last + 1) * shape.tileWidth - 1, (run.tileRow + 1) * shape.tileHeight - 1);
}

// Source rows top..bottom, horizontally scaled into their cached lines over the view columns
// that read source columns left..right.
void ScaleLines(WindowFrame& frame, const Source& source, const ChangeBox& box) {
    const ViewSpan columns = SpanOf(frame.columnSpans, box.left, box.right);
    for (int y = box.top; y <= box.bottom; ++y) {
        const std::uint8_t* row =
            source.pixels + static_cast<std::ptrdiff_t>(y) * source.shape.width;
        std::uint32_t* line = &frame.lines[static_cast<std::size_t>(y * frame.view.width)];
        for (int x = columns.begin; x < columns.end; ++x) {
            const FrameSample sample = frame.columns[static_cast<std::size_t>(x)];
            const std::uint32_t first = source.palette[row[sample.first]];
            line[x] = sample.weight == 0
                          ? first
                          : BlendPixels(first, source.palette[row[sample.second]], sample.weight);
        }
    }
}

// Writes the view pixels that read the box's source pixels, from the cached lines.
void Compose(const WindowFrame& frame, const ChangeBox& box, std::uint8_t* pixels, int pitchBytes) {
    const ViewRect area = ViewArea(frame, box.left, box.top, box.right, box.bottom);
    const auto width = static_cast<std::size_t>(frame.view.width);
    const auto areaWidth = static_cast<std::size_t>(area.width);
    const auto left = static_cast<std::size_t>(area.x - frame.view.x);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const FrameSample sample = frame.rows[static_cast<std::size_t>(y - frame.view.y)];
        auto* target =
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitchBytes) +
            area.x;
        const std::uint32_t* first = &frame.lines[sample.first * width + left];
        if (sample.weight == 0) {
            std::memcpy(target, first, areaWidth * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* second = &frame.lines[sample.second * width + left];
        for (std::size_t x = 0; x < areaWidth; ++x)
            target[x] = BlendPixels(first[x], second[x], sample.weight);
    }
}

// The whole view from the whole source, the shown picture taken from it.
void DrawAll(WindowFrame& frame, const Source& source, std::uint8_t* pixels, int pitchBytes) {
    const SourceShape& shape = source.shape;
    std::memcpy(source.shown, source.pixels, static_cast<std::size_t>(shape.width * shape.height));
    const ChangeBox all{0, 0, static_cast<std::int16_t>(shape.width - 1),
                        static_cast<std::int16_t>(shape.height - 1)};
    ScaleLines(frame, source, all);
    Compose(frame, all, pixels, pitchBytes);
}

// Only what changed: every box's lines are scaled before any is composed, since a view row
// near a box's edge reads the source row beyond it.
int DrawChanges(WindowFrame& frame, const Source& source, std::uint8_t* pixels, int pitchBytes,
                std::span<ViewRect, kMaxUpdateRects> rects) {
    if (!FindChanges(frame, source)) return 0;
    const SourceShape& shape = source.shape;
    const auto boxes = std::span(frame.changes);
    for (const ChangeBox& box : boxes)
        if (!box.Empty()) ScaleLines(frame, source, box);
    for (const ChangeBox& box : boxes)
        if (!box.Empty()) Compose(frame, box, pixels, pitchBytes);
    std::array<TileRun, kMaxUpdateRects> runs{};
    const int count = CollectRuns(frame, shape, runs);
    for (int i = 0; i < count; ++i)
        rects[static_cast<std::size_t>(i)] =
            RunArea(frame, shape, runs[static_cast<std::size_t>(i)]);
    return count;
}

// The redraw shared by both sources: the whole window when asked (letterbox included), the
// whole view when the source or everything changed (one rect each), else the changed tiles.
int RenderSource(WindowFrame& frame, const Source& source, bool everything, std::uint8_t* pixels,
                 int pitchBytes, std::span<ViewRect, kMaxUpdateRects> rects) {
    const ViewRect window{0, 0, frame.windowWidth, frame.windowHeight};
    const bool whole = frame.wholeWindow;
    frame.wholeWindow = false;
    if (frame.source != source.kind) {
        LayOutSource(frame, source);
        everything = true;
    }
    if (!whole && !everything) return DrawChanges(frame, source, pixels, pitchBytes, rects);
    if (whole) FillRect(pixels, pitchBytes, window, kBlack);
    DrawAll(frame, source, pixels, pitchBytes);
    rects[0] = whole ? window : frame.view;
    return 1;
}

std::uint32_t LaidOut(const PixelLayout& layout, const Rgb& rgb) {
    return (std::uint32_t{rgb.red} << layout.redShift) |
           (std::uint32_t{rgb.green} << layout.greenShift) |
           (std::uint32_t{rgb.blue} << layout.blueShift);
}

void RenderCursorCell(WindowFrame& frame, const TextScreen& cursorFrom, const TextScreen& text,
                      std::uint64_t retraceCount) {
    RenderTextCell(text, cursorFrom.cursorColumn - 1, cursorFrom.cursorRow - 1, retraceCount,
                   frame.textPicture);
}

void UpdateTextPicture(WindowFrame& frame, const TextScreen& text, std::uint64_t retraceCount) {
    const bool cursor = TextCursorShown(text, retraceCount);
    if (!frame.textRendered) {
        RenderTextScreen(text, retraceCount, frame.textPicture);
    } else {
        const TextScreen& last = frame.renderedText;
        for (int row = 0; row < kTextRows; ++row) {
            const auto first = static_cast<std::size_t>(CellOffset(0, row));
            if (std::memcmp(&text.cells[first], &last.cells[first], kTextRowBytes) == 0) continue;
            for (int column = 0; column < kTextColumns; ++column) {
                const auto cell = static_cast<std::size_t>(CellOffset(column, row));
                if (text.cells[cell] != last.cells[cell] ||
                    text.cells[cell + 1] != last.cells[cell + 1])
                    RenderTextCell(text, column, row, retraceCount, frame.textPicture);
            }
        }
        const bool moved = text.cursorColumn != last.cursorColumn ||
                           text.cursorRow != last.cursorRow || cursor != frame.renderedCursor;
        if (moved) {
            RenderCursorCell(frame, last, text, retraceCount);
            RenderCursorCell(frame, text, text, retraceCount);
        }
    }
    frame.renderedText = text;
    frame.renderedCursor = cursor;
    frame.textRendered = true;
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

void BuildSamples(int sourceLength, int viewLength, int scale, std::span<FrameSample> samples) {
    // View pixel i has its centre at (i + 0.5) * upscaled / view - 0.5 in the upscaled image;
    // in units of 1 / (2 * view): (2i + 1) * upscaled - view.
    const std::int64_t upscaled = static_cast<std::int64_t>(sourceLength) * scale;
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

void BuildViewSpans(std::span<const FrameSample> samples, std::span<ViewSpan> spans) {
    constexpr ViewSpan kUnread{std::numeric_limits<int>::max(), 0};
    std::fill(spans.begin(), spans.end(), kUnread);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const FrameSample sample = samples[i];
        const int read[2] = {sample.first, sample.weight != 0 ? sample.second : sample.first};
        for (const int pixel : read) {
            ViewSpan& span = spans[static_cast<std::size_t>(pixel)];
            span.begin = std::min(span.begin, static_cast<int>(i));
            span.end = std::max(span.end, static_cast<int>(i) + 1);
        }
    }
    // A pixel no view pixel reads (a view smaller than the source) gets the empty span where
    // the one before it ends, so that the span of a range still runs from its first pixel's
    // start to its last pixel's end.
    int previousEnd = 0;
    for (ViewSpan& span : spans) {
        if (span.begin > span.end) span = ViewSpan{previousEnd, previousEnd};
        previousEnd = span.end;
    }
}

void ResizeWindowFrame(WindowFrame& frame, int windowWidth, int windowHeight, PixelLayout layout) {
    frame.windowWidth = windowWidth;
    frame.windowHeight = windowHeight;
    frame.view = FitView(windowWidth, windowHeight);
    frame.pixelLayout = layout;
    frame.columns.assign(static_cast<std::size_t>(frame.view.width), FrameSample{});
    frame.rows.assign(static_cast<std::size_t>(frame.view.height), FrameSample{});
    frame.lines.assign(static_cast<std::size_t>(frame.view.width) * kMaxSourceHeight, kBlack);
    for (int entry = 0; entry < kPaletteEntries; ++entry)
        frame.palette[static_cast<std::size_t>(entry)] =
            DacPixel(layout, &frame.shownDac[static_cast<std::size_t>(entry) * 3]);
    for (int colour = 0; colour < kTextColourCount; ++colour)
        frame.textPalette[static_cast<std::size_t>(colour)] =
            LaidOut(layout, kTextPalette[static_cast<std::size_t>(colour)]);
    frame.source = ViewSource::None;
    frame.wholeWindow = true;
}

std::uint32_t DacPixel(const PixelLayout& layout, const std::uint8_t* rgb) {
    return LaidOut(layout, DacRgb(rgb));
}

int RenderWindowFrame(WindowFrame& frame, const Vga& vga, std::uint8_t* pixels, int pitchBytes,
                      std::span<ViewRect, kMaxUpdateRects> rects) {
    const bool paletteChanged = vga.dac != frame.shownDac;
    if (paletteChanged) {
        frame.shownDac = vga.dac;
        for (int entry = 0; entry < kPaletteEntries; ++entry)
            frame.palette[static_cast<std::size_t>(entry)] =
                DacPixel(frame.pixelLayout, &vga.dac[static_cast<std::size_t>(entry) * 3]);
    }
    const Source source{ViewSource::Frame, kFrameShape, vga.frameBuffer.data(),
                        frame.shownFrame.data(), frame.palette.data()};
    return RenderSource(frame, source, paletteChanged, pixels, pitchBytes, rects);
}

int RenderWindowText(WindowFrame& frame, const TextScreen& text, std::uint64_t retraceCount,
                     std::uint8_t* pixels, int pitchBytes,
                     std::span<ViewRect, kMaxUpdateRects> rects) {
    UpdateTextPicture(frame, text, retraceCount);
    const Source source{ViewSource::Text, kTextShape, frame.textPicture.data(),
                        frame.shownText.data(), frame.textPalette.data()};
    return RenderSource(frame, source, false, pixels, pitchBytes, rects);
}

} // namespace pc
