// The 9x16 font of the 80x25 colour text mode: all 256 code page 437 characters.
//
// Each glyph is stored as 8x16 pixels, 16 bytes per glyph, top row first, bit 7 the leftmost
// pixel. On screen a character cell is 9 pixels wide: the ninth column repeats the eighth for
// the line-drawing characters 0xC0-0xDF, so that their horizontal lines run on into the next
// cell, and is background for every other character, the shades 0xB0-0xB2 included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int kTextFontGlyphs = 256;
inline constexpr int kTextFontGlyphRows = 16;
inline constexpr int kTextFontBytes = kTextFontGlyphs * kTextFontGlyphRows;
inline constexpr int kTextGlyphColumns = 8; // stored per glyph row
inline constexpr int kTextCellWidth = 9;    // shown per cell: the 8 and the ninth
inline constexpr int kTextCellHeight = kTextFontGlyphRows;

// The characters whose ninth column repeats the eighth.
inline constexpr std::uint8_t kLineGraphicsFirst = 0xC0;
inline constexpr std::uint8_t kLineGraphicsLast = 0xDF;

extern const std::array<std::uint8_t, kTextFontBytes> kTextFont;

// The 9 pixels of one glyph row as shown in a cell: bit 8 the leftmost, bit 0 the ninth.
inline std::uint16_t TextGlyphRow(std::uint8_t character, int row) {
    const std::uint16_t bits = kTextFont[static_cast<std::size_t>(character) * kTextFontGlyphRows +
                                         static_cast<std::size_t>(row)];
    const bool repeat = character >= kLineGraphicsFirst && character <= kLineGraphicsLast;
    const unsigned wide = static_cast<unsigned>(bits) << 1;
    return static_cast<std::uint16_t>(wide | (repeat ? bits & 1u : 0u));
}

} // namespace pc
