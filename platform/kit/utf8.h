// UTF-8, the one coding of text in and out of this system's terminals, pages and files: the
// lead-byte rule, one character decoded from a run of bytes, and one code point encoded.
//
// A sequence is a lead byte and 0-3 continuation bytes (10xxxxxx):
//   0xxxxxxx                      U+0000-U+007F
//   110xxxxx (0xC2-0xDF)          U+0080-U+07FF
//   1110xxxx (0xE0-0xEF)          U+0800-U+FFFF
//   11110xxx (0xF0-0xF4)          U+10000-U+10FFFF
// 0xC0, 0xC1 and 0xF5-0xFF lead nothing but overlong forms or code points past U+10FFFF.
// Overlong forms, surrogates (U+D800-U+DFFF) and code points past U+10FFFF are malformed.
// Everything is pure and bounded by the bytes given, so any input is safe to decode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc {

inline constexpr char32_t kLargestCodePoint = 0x10FFFF;
inline constexpr int kMaxUtf8Bytes = 4;

struct Utf8Lead {
    int continuationBytes = -1; // 0-3; -1: the byte leads no well-formed sequence
    char32_t bits = 0;          // the code point's high bits, as the lead byte holds them
    char32_t smallest = 0;      // the smallest code point a sequence of this length may hold
};

constexpr Utf8Lead Utf8LeadOf(std::uint8_t byte) {
    if (byte < 0x80) return {0, byte, 0};
    if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu, 0x80};
    if (byte >= 0xE0 && byte <= 0xEF) return {2, byte & 0x0Fu, 0x800};
    if (byte >= 0xF0 && byte <= 0xF4) return {3, byte & 0x07u, 0x10000};
    return {};
}

constexpr bool IsUtf8Continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point so far with one more continuation byte's six bits.
constexpr char32_t AddUtf8Continuation(char32_t codePoint, std::uint8_t byte) {
    return (codePoint << 6) | (byte & 0x3Fu);
}

// Whether a code point decoded from a sequence whose lead allowed `smallest` is well formed.
constexpr bool IsWellFormedCodePoint(char32_t codePoint, char32_t smallest) {
    return codePoint >= smallest && codePoint <= kLargestCodePoint &&
           (codePoint < 0xD800 || codePoint > 0xDFFF);
}

struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t size = 0; // bytes taken; 0: malformed, or cut short by the end of the text
};

// The character at the start of text.
constexpr Utf8Character DecodeUtf8(std::string_view text) {
    if (text.empty()) return {};
    const Utf8Lead lead = Utf8LeadOf(static_cast<std::uint8_t>(text[0]));
    const auto size = static_cast<std::size_t>(lead.continuationBytes + 1);
    if (lead.continuationBytes < 0 || text.size() < size) return {};
    char32_t codePoint = lead.bits;
    for (std::size_t i = 1; i < size; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (!IsUtf8Continuation(byte)) return {};
        codePoint = AddUtf8Continuation(codePoint, byte);
    }
    if (!IsWellFormedCodePoint(codePoint, lead.smallest)) return {};
    return {codePoint, size};
}

struct Utf8Bytes {
    std::array<char, kMaxUtf8Bytes> bytes{};
    std::size_t size = 0;
    constexpr std::string_view View() const { return {bytes.data(), size}; }
};

// The UTF-8 of a code point up to U+10FFFF (surrogates are the caller's to keep out).
constexpr Utf8Bytes EncodeUtf8(char32_t codePoint) {
    Utf8Bytes out;
    const auto put = [&out](char32_t bits) { out.bytes[out.size++] = static_cast<char>(bits); };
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
    return out;
}

} // namespace pc
