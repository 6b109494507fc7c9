// Square icons from an indexed picture. Each icon pixel is the area average of the picture
// pixels under it: a source area (in picture pixels, any shape) is cut into size x size equal
// cells, and every picture pixel counts with the part of it that falls into a cell. Colour 0
// is transparent, and so is everything outside the picture, so an area that reaches past the
// picture gets a clear border. Colours are averaged over the opaque part only, so an edge
// keeps its colour and only its alpha falls.
#pragma once

#include <cstdint>
#include <span>

namespace icongen {

inline constexpr int kPaletteBytes = 768;

struct IndexedPicture {
    std::span<const std::uint8_t> pixels; // width x height palette indexes, row-major
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t, kPaletteBytes> palette; // 6-bit red, green, blue levels
};

// In picture pixels; left and top may be negative.
struct SourceArea {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// rgba: size x size pixels of red, green, blue, alpha (alpha not premultiplied), row-major.
void ScaleToSquare(const IndexedPicture& picture, SourceArea area, int size,
                   std::span<std::uint8_t> rgba);

} // namespace icongen
