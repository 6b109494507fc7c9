// The UTF-8 decoder and encoder: the lead-byte rule on sequences a terminal or a file may
// bring, every code point there and back, and every run of up to three bytes against the rule
// that a well-formed sequence is exactly the encoding of a code point outside the surrogates.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/kit/utf8.h"

namespace pc {
namespace {

TEST(Utf8, SequencesDecodeOrAreRefusedWhole) {
    struct Case {
        std::string_view bytes;
        char32_t codePoint;
        std::size_t size; // 0: refused
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xC3\xA9x", 0xE9, 2}, // only the first character is taken
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xE2\x94\x80", 0x2500, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"", 0, 0},
        {"\x80", 0, 0},             // a continuation byte alone
        {"\xC0\x80", 0, 0},         // overlong NUL
        {"\xC1\xBF", 0, 0},         // overlong
        {"\xE0\x9F\xBF", 0, 0},     // overlong
        {"\xF0\x8F\xBF\xBF", 0, 0}, // overlong
        {"\xED\xA0\x80", 0, 0},     // a surrogate
        {"\xED\xBF\xBF", 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0}, // no lead
        {"\xFF", 0, 0},             // no lead
        {"\xE2\x94", 0, 0},         // cut short by the end
        {"\xE2\x41\x80", 0, 0},     // cut short by ASCII
        {"\xF0\x90\x80\xC3", 0, 0}, // cut short by another lead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        const Utf8Character character = DecodeUtf8(c.bytes);
        EXPECT_EQ(character.size, c.size);
        if (c.size != 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(character.codePoint),
                      static_cast<std::uint32_t>(c.codePoint));
        }
    }
}

TEST(Utf8, EveryCodePointGoesThereAndBack) {
    for (char32_t codePoint = 0; codePoint <= kLargestCodePoint; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
        const Utf8Bytes utf8 = EncodeUtf8(codePoint);
        const Utf8Character back = DecodeUtf8(utf8.View());
        const auto number = static_cast<std::uint32_t>(codePoint);
        ASSERT_EQ(back.size, utf8.size) << std::hex << number;
        ASSERT_EQ(static_cast<std::uint32_t>(back.codePoint), number);
        ASSERT_EQ(Utf8LeadOf(static_cast<std::uint8_t>(utf8.bytes[0])).continuationBytes + 1,
                  static_cast<int>(utf8.size));
    }
}

// Any bytes at all: what is taken is the one encoding of its code point, never a surrogate,
// and never more than was given. Every run of one and two bytes; of three, those whose first
// byte has the form of a three- or four-byte lead (a shorter lead never reads the third).
TEST(Utf8, EveryRunOfUpToThreeBytesIsTakenOnlyAsAnEncoding) {
    char bytes[3] = {};
    for (int length = 1; length <= 3; ++length) {
        const int runs = 1 << (8 * length);
        for (int run = 0; run < runs; ++run) {
            if (length == 3 && (run & 0xFF) < 0xE0) continue;
            for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>(run >> (8 * i));
            const std::string_view text(bytes, static_cast<std::size_t>(length));
            const Utf8Character character = DecodeUtf8(text);
            if (character.size == 0) continue;
            ASSERT_LE(character.size, text.size());
            ASSERT_EQ(EncodeUtf8(character.codePoint).View(), text.substr(0, character.size))
                << run;
            ASSERT_TRUE(character.codePoint < 0xD800 || character.codePoint > 0xDFFF);
        }
    }
}

} // namespace
} // namespace pc
