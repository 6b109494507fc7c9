// Code page 437 as a terminal shows it: each of the 256 character bytes to its Unicode glyph
// and UTF-8 bytes, and Unicode input back to a CP437 byte.
//
// 0x20-0x7E are ASCII; 0x01-0x1F and 0x7F are the IBM PC video glyphs (smileys, card suits,
// arrows, house); 0x80-0xFF the accented letters, box drawing, blocks and mathematics of the
// code page. 0x00 has no glyph: a terminal draws it as a blank. No entry encodes to a
// control byte, so a cell's content never reaches the terminal as a command.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

// The glyph of each byte (0x00 -> U+0000, which the encoder writes as a blank).
extern const std::array<char32_t, 256> kCp437ToUnicode;

struct Utf8Glyph {
    char bytes[3] = {};
    std::uint8_t size = 0;
    std::string_view View() const { return {bytes, size}; }
};

// UTF-8 of each byte's glyph, 0x00 as a space: 1 to 3 bytes, never a control byte.
extern const std::array<Utf8Glyph, 256> kCp437Utf8;

// The CP437 byte whose glyph is this code point, or -1: 0x80-0xFF, and the PC glyphs of
// 0x01-0x1F and 0x7F. Code points below 0x80 are ASCII and not looked up here. Which typed
// glyphs become keystrokes is the key decoder's rule (TypedCharacterKeystroke).
int UnicodeToCp437(char32_t codePoint);

} // namespace pc
