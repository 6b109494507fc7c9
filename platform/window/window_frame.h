// The window's picture of the machine's display: the 320x200 frame of mode 13h or the 720x400
// text picture of mode 3, in a 4:3 view with sharp scaling, redrawn tile by tile.
//
// Scaling runs in two steps that are folded into one table per axis: a nearest-neighbour
// upscale of the source by the largest whole factor that fits the view (per axis), then a
// linear fit of that image to the view, which keeps the window's 4:3 shape (frame pixel
// aspect 1.2, text pixel aspect 1.35) and is letterboxed in black. Each view column and row
// therefore samples one or two source pixels with a weight; at whole-number sizes (640x400
// of the 640x480 view) the weight is 0 and the copy is exact.
//
// Data flow per present: the source (frame buffer with the DAC palette, or the text picture
// the text renderer draws, with the 16 text colours) is compared with the last shown one
// tile by tile (8x8 frame pixels; one 9x16 character cell), keeping the box of changed
// pixels in each tile. Per box: its source rows horizontally scaled into the line cache over
// the view columns that read them, then the view rows that read them composed into the
// caller's 32-bit pixel memory. What the window updates is whole tiles: one rectangle per run
// of changed tiles in a tile row. Nothing is allocated after Resize.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kit/text_renderer.h"
#include "platform/pc.h"

namespace pc {

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Where a view column or row samples the source: pixels first and second, blended
// second * weight / 256 + first * (256 - weight) / 256.
struct FrameSample {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint16_t weight = 0; // 0..255
};

// Bit positions of the 8-bit red, green and blue channels in a 32-bit pixel.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
};

// A picture the view shows, and the tiles it is compared by.
struct SourceShape {
    int width = 0;
    int height = 0;
    int tileWidth = 1;
    int tileHeight = 1;
    constexpr int TileColumns() const { return width / tileWidth; }
    constexpr int TileRows() const { return height / tileHeight; }
};

inline constexpr SourceShape kFrameShape{kGraphicsWidth, kGraphicsHeight, 8, 8};
inline constexpr SourceShape kTextShape{kTextPictureWidth, kTextPictureHeight, kTextCellWidth,
                                        kTextCellHeight};
inline constexpr int kTextColourCount = 16;

inline constexpr int kMaxTileColumns = kTextShape.TileColumns(); // 80; the frame has 40
inline constexpr int kMaxTileRows = kTextShape.TileRows();       // 25 in both
static_assert(kFrameShape.TileColumns() <= kMaxTileColumns);
static_assert(kFrameShape.TileRows() <= kMaxTileRows);

// Enough for the intro's star field (about 120 runs a pass) and never fewer than one
// rectangle per tile row.
inline constexpr int kMaxUpdateRects = 256;
static_assert(kMaxUpdateRects >= kMaxTileRows);

// View pixels [begin, end) along one axis whose samples read a source pixel.
struct ViewSpan {
    int begin = 0;
    int end = 0;
    friend bool operator==(const ViewSpan&, const ViewSpan&) = default;
};

// The source pixels that changed in a tile: columns left..right, rows top..bottom (source
// coordinates, inclusive); empty when left > right.
struct ChangeBox {
    std::int16_t left = 1;
    std::int16_t top = 1;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    bool Empty() const { return left > right; }
};

enum class ViewSource : std::uint8_t { None, Frame, Text };

struct WindowFrame {
    int windowWidth = 0;
    int windowHeight = 0;
    ViewRect view{};
    PixelLayout pixelLayout{};
    ViewSource source = ViewSource::None; // what the tables below are laid out for
    int scaleX = 1;                       // whole-number factors of the nearest-neighbour step
    int scaleY = 1;
    std::vector<FrameSample> columns; // view.width entries
    std::vector<FrameSample> rows;    // view.height entries
    std::vector<std::uint32_t> lines; // per source row, view.width scaled pixels (400 rows)
    std::array<ViewSpan, kTextPictureWidth> columnSpans{};    // per source column
    std::array<ViewSpan, kTextPictureHeight> rowSpans{};      // per source row
    std::array<std::uint32_t, kPaletteEntries> palette{};     // the DAC's, as 32-bit pixels
    std::array<std::uint32_t, kPaletteEntries> textPalette{}; // entries 0-15 used
    std::array<std::uint8_t, kFrameBufferBytes> shownFrame{};
    std::array<std::uint8_t, kPaletteEntries * 3> shownDac{};
    std::array<std::uint8_t, kTextPictureBytes> textPicture{}; // the text renderer's output
    TextScreen renderedText{};   // what textPicture is a picture of, once textRendered is set
    bool renderedCursor = false; // whether it shows the cursor
    bool textRendered = false;
    std::array<std::uint8_t, kTextPictureBytes> shownText{};
    std::array<ChangeBox, kMaxTileColumns * kMaxTileRows> changes{}; // per tile, row-major
    bool wholeWindow = true; // next render repaints everything, letterbox included
};

// The largest 4:3 rectangle centred in the window.
ViewRect FitView(int windowWidth, int windowHeight);

// Sample table of a view axis of viewLength pixels over sourceLength source pixels, with
// the whole-number factor scale for the nearest-neighbour step.
void BuildSamples(int sourceLength, int viewLength, int scale, std::span<FrameSample> samples);

// Per source pixel along an axis: the view pixels whose samples read it.
void BuildViewSpans(std::span<const FrameSample> samples, std::span<ViewSpan> spans);

// Lays out the view for a window size and pixel format; the next render repaints all.
void ResizeWindowFrame(WindowFrame& frame, int windowWidth, int windowHeight, PixelLayout layout);

// Draws what changed of the frame buffer since the last render into pixels (windowHeight
// rows of pitchBytes) and stores the changed areas in rects; returns how many (0 when
// nothing changed).
int RenderWindowFrame(WindowFrame& frame, const Vga& vga, std::uint8_t* pixels, int pitchBytes,
                      std::span<ViewRect, kMaxUpdateRects> rects);

// The same for the text screen, its cursor in the blink phase of retraceCount. The text
// picture is drawn again only where it can differ: the cells whose bytes changed, and the
// cursor's old and new cells when it moved, blinked or changed shape.
int RenderWindowText(WindowFrame& frame, const TextScreen& text, std::uint64_t retraceCount,
                     std::uint8_t* pixels, int pitchBytes,
                     std::span<ViewRect, kMaxUpdateRects> rects);

// 6-bit DAC levels to a 32-bit pixel (each level scaled to 0..255).
std::uint32_t DacPixel(const PixelLayout& layout, const std::uint8_t* rgb);

// Per channel: first * (256 - weight) / 256 + second * weight / 256.
inline std::uint32_t BlendPixels(std::uint32_t first, std::uint32_t second, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t evenBytes =
        (((first & 0x00FF00FFu) * keep + (second & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const std::uint32_t oddBytes =
        ((((first >> 8) & 0x00FF00FFu) * keep + ((second >> 8) & 0x00FF00FFu) * weight)) &
        0xFF00FF00u;
    return evenBytes | oddBytes;
}

} // namespace pc
