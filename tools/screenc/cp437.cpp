// Code page 437 for the screen files: the platform's table, byte to code point, and its
// reverse by search (256 entries; the tool converts a few thousand cells per run).
#include "cp437.h"

#include "platform/kit/cp437.h"
#include "platform/kit/utf8.h"

#include <array>

namespace screenc {

namespace {

// Byte 0x00 shows as a blank; in a text file it is written as the visible symbol for NUL, so
// that the file never holds a NUL. Every other byte is the platform's glyph.
constexpr char32_t kNulSymbol = 0x2400;

} // namespace

char32_t UnicodeOfCp437(std::uint8_t byte) {
    return byte == 0 ? kNulSymbol : pc::kCp437ToUnicode[byte];
}

std::optional<std::uint8_t> Cp437OfUnicode(char32_t codePoint) {
    for (std::size_t byte = 0; byte < pc::kCp437ToUnicode.size(); ++byte) {
        if (UnicodeOfCp437(static_cast<std::uint8_t>(byte)) == codePoint)
            return static_cast<std::uint8_t>(byte);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
    text.append(pc::EncodeUtf8(codePoint).View());
}

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& offset) {
    if (offset >= text.size()) return std::nullopt;
    const pc::Utf8Character character = pc::DecodeUtf8(text.substr(offset));
    if (character.size == 0) return std::nullopt;
    offset += character.size;
    return character.codePoint;
}

} // namespace screenc
