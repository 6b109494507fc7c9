// The window's picture of the 320x200 frame: 4:3 shape, sharp scaling, redrawn by rows.
//
// Scaling runs in two steps that are folded into one table per axis: a nearest-neighbour
// upscale of the frame by the largest whole factor that fits the view (per axis), then a
// linear fit of that image to the view, which keeps the window's 4:3 shape (pixel aspect
// 1.2) and is letterboxed in black. Each view column and row therefore samples one or two
// frame pixels with a weight; at whole-number sizes (640x400 of the 640x480 view) the weight
// is 0 and the copy is exact.
//
// Data flow per retrace: palette (DAC, 6-bit) -> 32-bit pixels; frame rows that differ from
// the last shown frame -> horizontally scaled lines (cached per frame row) -> the view rows
// that sample them, written into the caller's 32-bit pixel memory; the touched row bands come
// back as rectangles for the window to update. Nothing is allocated after Resize.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc.h"

namespace pc {

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Where a view column or row samples the frame: pixels first and second, blended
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

inline constexpr int kMaxUpdateRects = 32;

struct WindowFrame {
    int windowWidth = 0;
    int windowHeight = 0;
    ViewRect view{};
    int scaleX = 1; // whole-number factors of the nearest-neighbour step
    int scaleY = 1;
    PixelLayout pixelLayout{};
    std::vector<FrameSample> columns; // view.width entries
    std::vector<FrameSample> rows;    // view.height entries
    std::vector<std::uint32_t> lines; // kGraphicsHeight lines of view.width pixels
    std::array<std::uint32_t, kPaletteEntries> palette{};
    std::array<std::uint8_t, kFrameBufferBytes> shownFrame{};
    std::array<std::uint8_t, kPaletteEntries * 3> shownDac{};
    std::array<bool, kGraphicsHeight> rowChanged{};
    std::uint8_t shownMode = kModeText;
    bool wholeWindow = true; // next render repaints everything, letterbox included
};

// The largest 4:3 rectangle centred in the window.
ViewRect FitView(int windowWidth, int windowHeight);

// Sample table of a view axis of viewLength pixels over frameLength frame pixels, with the
// whole-number factor scale for the nearest-neighbour step.
void BuildSamples(int frameLength, int viewLength, int scale, std::span<FrameSample> samples);

// Lays out the frame for a window size and pixel format; the next render repaints all.
void ResizeWindowFrame(WindowFrame& frame, int windowWidth, int windowHeight, PixelLayout layout);

// Draws what changed since the last render into pixels (windowHeight rows of pitchBytes) and
// stores the changed areas in rects; returns how many (0 when nothing changed). Text mode
// shows a black view.
int RenderWindowFrame(WindowFrame& frame, const Vga& vga, std::uint8_t* pixels, int pitchBytes,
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
