// Code page 437 for the screen files: the platform's table, byte to code point, and its
// reverse by search (256 entries; the tool converts a few thousand cells per run).
#include "cp437.h"

#include "platform/kit/cp437.h"

#include <array>

namespace screenc {

namespace {

// Byte 0x00 shows as a blank; in a text file it is written as the visible symbol for NUL, so
// that the file never holds a NUL. Every other byte is the platform's glyph.
constexpr char32_t kNulSymbol = 0x2400;
constexpr char32_t kLastCodePoint = 0x10FFFF;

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
    const auto put = [&text](char32_t bits) { text.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// Lead byte: 0xxxxxxx, 110xxxxx, 1110xxxx or 11110xxx; continuation bytes 10xxxxxx. Overlong
// forms, surrogates and code points past U+10FFFF are malformed.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& offset) {
    if (offset >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[offset]);
    int extra = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, codePoint = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, codePoint = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - offset <= static_cast<std::size_t>(extra)) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[offset + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < smallest || codePoint > kLastCodePoint ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    offset += static_cast<std::size_t>(extra) + 1;
    return codePoint;
}

} // namespace screenc
