// The area average: for each icon pixel, the picture pixels its cell overlaps, each weighted by
// the overlap's area; opaque weight and the weighted colour sums give alpha and colour.
#include "tools/icongen/icon_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/kit/colour.h"
#include "platform/kit/still_png.h"

namespace icongen {

namespace {

// Edges are in picture pixels and fractional, since a cell may start or end inside a pixel.
struct Cell {
    double left, top, right, bottom;
};

// The weight is the opaque area alone; the colour sums are 8-bit levels multiplied by area.
struct Sums {
    double weight = 0.0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

// How much of the span [from, to) falls on pixel number `pixel`, which covers [pixel, pixel+1).
double Overlap(double from, double to, int pixel) {
    // For [1.5, 3) and pixel 1 this is 2 - 1.5 = 0.5. A span that misses the pixel gives a
    // negative difference, raised to 0.
    return std::max(0.0, std::min(to, pixel + 1.0) - std::max(from, static_cast<double>(pixel)));
}

Sums Accumulate(const IndexedPicture& picture, const Cell& cell) {
    Sums sums;
    // Rounding outwards takes in partly covered pixels; the limits keep the indices inside the
    // picture. A cell wholly outside leaves an empty range and so zero weight.
    const int firstRow = std::max(0, static_cast<int>(std::floor(cell.top)));
    const int endRow = std::min(picture.height, static_cast<int>(std::ceil(cell.bottom)));
    const int firstColumn = std::max(0, static_cast<int>(std::floor(cell.left)));
    const int endColumn = std::min(picture.width, static_cast<int>(std::ceil(cell.right)));
    for (int y = firstRow; y < endRow; ++y) {
        const double rowWeight = Overlap(cell.top, cell.bottom, y);
        for (int x = firstColumn; x < endColumn; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * picture.width + x);
            const std::size_t colour = picture.pixels[at];
            // Transparent pixels add no weight, so they lower the alpha without tinting the
            // colour.
            if (colour == 0) continue;
            const double weight = rowWeight * Overlap(cell.left, cell.right, x);
            sums.weight += weight;
            sums.red += weight * pc::DacLevel8(picture.palette[3 * colour]);
            sums.green += weight * pc::DacLevel8(picture.palette[3 * colour + 1]);
            sums.blue += weight * pc::DacLevel8(picture.palette[3 * colour + 2]);
        }
    }
    return sums;
}

// Clamped before the cast, which would otherwise wrap a value above 255.
std::uint8_t Level(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

// Needs a positive size and room for 4 * size * size bytes.
void ScaleToSquare(const IndexedPicture& picture, SourceArea area, int size,
                   std::span<std::uint8_t> rgba) {
    // Three pixels squeezed into two give cells 1.5 wide; the first weighs its pixels 1 and 0.5.
    const double cellWidth = area.width / size;
    const double cellHeight = area.height / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Cell cell{area.left + x * cellWidth, area.top + y * cellHeight,
                            area.left + (x + 1) * cellWidth, area.top + (y + 1) * cellHeight};
            const Sums sums = Accumulate(picture, cell);
            const std::size_t at = 4 * static_cast<std::size_t>(y * size + x);
            // Avoids dividing by zero, and overwrites whatever the buffer held.
            if (sums.weight <= 0.0) {
                std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(at), 4, std::uint8_t{0});
                continue;
            }
            // Colour is divided by the opaque weight, alpha by the whole cell: a half-clear red
            // cell stays 255 red, with alpha 127.5 rounded to 128.
            rgba[at] = Level(sums.red / sums.weight);
            rgba[at + 1] = Level(sums.green / sums.weight);
            rgba[at + 2] = Level(sums.blue / sums.weight);
            rgba[at + 3] = Level(255.0 * sums.weight / (cellWidth * cellHeight));
        }
    }
}

} // namespace icongen
