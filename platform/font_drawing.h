// Reading a font drawn as text, at compile time: blocks of glyphs side by side, each glyph row
// eight characters, '#' a set pixel and '.' a clear one, one blank between glyphs. A row line
// of a block holds one row of each of its glyphs; a glyph row becomes one byte, bit 7 the
// leftmost pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc::font_drawing {

inline constexpr std::size_t kGlyphColumns = 8;
inline constexpr std::size_t kFieldChars = kGlyphColumns + 1; // the pixels and a blank

constexpr bool IsPixel(char c) {
    return c == '#' || c == '.';
}

// Whether line is one row of `glyphs` glyphs and nothing else.
constexpr bool IsRowLine(std::string_view line, int glyphs) {
    if (line.size() != kFieldChars * static_cast<std::size_t>(glyphs) - 1) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool separator = i % kFieldChars == kGlyphColumns;
        if (separator ? line[i] != ' ' : !IsPixel(line[i])) return false;
    }
    return true;
}

// The byte of glyph `glyph` (0 the leftmost) in a row line.
constexpr std::uint8_t GlyphRowByte(std::string_view line, int glyph) {
    std::uint8_t bits = 0;
    for (std::size_t x = 0; x < kGlyphColumns; ++x) {
        const char c = line[static_cast<std::size_t>(glyph) * kFieldChars + x];
        bits = static_cast<std::uint8_t>((bits << 1) | (c == '#' ? 1 : 0));
    }
    return bits;
}

} // namespace pc::font_drawing
