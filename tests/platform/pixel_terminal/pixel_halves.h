// What a cell of the pixel view shows in each of its halves in the 16- and 8-colour tiers, read
// back from libvterm: the glyph says which half the foreground fills (U+2580 upper, U+2584
// lower, U+2588 both, a blank neither), and the colours come back as DOS numbers. And the
// colour a pixel should get there, found by a search of this file's own.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/kit/colour.h"
#include "tests/support/vterm_view.h"

namespace pc::test {

inline constexpr char32_t kUpperHalfGlyph = U'\u2580';
inline constexpr char32_t kLowerHalfGlyph = U'\u2584';
inline constexpr char32_t kFullBlockGlyph = U'\u2588';

struct Halves {
    int top = -1; // DOS colour 0-15; -1 when the cell shows no 16-colour colour there
    int bottom = -1;
    friend bool operator==(const Halves&, const Halves&) = default;
};

// libvterm's index 0-15 (ANSI order, 8-15 bright; bold 30-37 reads as bright) as a DOS colour.
inline int DosColour(const ViewColour& colour) {
    if (colour.isDefault || colour.isRgb || colour.index < 0 || colour.index > 15) return -1;
    return AnsiColourIndex(colour.index & 7) | (colour.index & 8);
}

inline Halves ShownHalves(const ViewCell& cell) {
    const int front = DosColour(cell.foreground);
    const int back = DosColour(cell.background);
    switch (cell.glyph) {
    case kUpperHalfGlyph:
        return {front, back};
    case kLowerHalfGlyph:
        return {back, front};
    case kFullBlockGlyph:
        return {front, front};
    case U' ':
        return {back, back};
    default:
        return {};
    }
}

// The VGA text colours, written out here rather than taken from colour.h.
inline constexpr std::array<std::uint32_t, 16> kVgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

inline int Channel(std::uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

// The pixel's text colour, as a model apart from the view: the least squared RGB distance, the
// first on a tie; a lit grey (channels within 16) goes dark grey rather than black.
inline int NearestBySearch(std::uint32_t colour) {
    int best = 0;
    long bestDistance = -1;
    for (int index = 0; index < 16; ++index) {
        long distance = 0;
        for (const int shift : {16, 8, 0}) {
            const int step = Channel(colour, shift) -
                             Channel(kVgaColours[static_cast<std::size_t>(index)], shift);
            distance += step * step;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    const int spread = std::max({Channel(colour, 16), Channel(colour, 8), Channel(colour, 0)}) -
                       std::min({Channel(colour, 16), Channel(colour, 8), Channel(colour, 0)});
    return best == 0 && colour != 0 && spread <= 16 ? 8 : best;
}

} // namespace pc::test
