// What a cell of the pixel view shows in each of its halves in the 16- and 8-colour tiers, read
// back from libvterm: the glyph says which half the foreground fills (U+2580 upper, U+2584
// lower, U+2588 both, a blank neither), and the colours come back as DOS numbers.
#pragma once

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

} // namespace pc::test
