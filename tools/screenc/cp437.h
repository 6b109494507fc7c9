// Code page 437 as text: each of the 256 character bytes of the PC text screen has one Unicode
// code point, so a screen can be drawn and read in any UTF-8 editor. Bytes 0x01-0x1F and 0x7F
// are the PC's video glyphs (smileys, arrows, house); byte 0x00, which shows as a blank, is
// written as U+2400 so that a text file never holds a NUL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screenc {

char32_t UnicodeOfCp437(std::uint8_t byte);
std::optional<std::uint8_t> Cp437OfUnicode(char32_t codePoint);

// UTF-8 coding of one code point; DecodeUtf8 reads one from text at offset and advances
// offset, or returns nothing for a malformed sequence.
void AppendUtf8(std::string& text, char32_t codePoint);
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& offset);

} // namespace screenc
