// The CP437 glyph table and its UTF-8 form, both built at compile time from one list.
#include "cp437.h"

#include "utf8.h"

namespace pc {

namespace {

// 0x00-0x1F: IBM PC video glyphs (0x00 kept as U+0000).
constexpr char32_t kLowGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18-1F
};

// Copying 0x7F through like the ASCII bytes below it would put DEL, a control byte, into the
// table.
constexpr char32_t kHouseGlyph = 0x2302; // 0x7F

// 0x80-0xFF.
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8-FF
};

// Joins the three ranges into one table indexed by the byte itself, so later lookups need no case
// distinction.
constexpr std::array<char32_t, 256> BuildGlyphs() {
    std::array<char32_t, 256> glyphs{};
    for (int byte = 0; byte < 256; ++byte) {
        if (byte < 0x20) {
            glyphs[static_cast<std::size_t>(byte)] = kLowGlyphs[byte];
        } else if (byte < 0x7F) {
            glyphs[static_cast<std::size_t>(byte)] = static_cast<char32_t>(byte);
        } else if (byte == 0x7F) {
            glyphs[static_cast<std::size_t>(byte)] = kHouseGlyph;
        } else {
            // The high list starts at byte 0x80: 0xB3 reads entry 51, which is U+2502.
            glyphs[static_cast<std::size_t>(byte)] = kHighGlyphs[byte - 0x80];
        }
    }
    return glyphs;
}

constexpr Utf8Glyph GlyphUtf8(char32_t codePoint) {
    const Utf8Bytes utf8 = EncodeUtf8(codePoint == 0 ? U' ' : codePoint);
    Utf8Glyph glyph{};
    for (std::size_t i = 0; i < utf8.size && i < sizeof glyph.bytes; ++i)
        glyph.bytes[i] = utf8.bytes[i];
    glyph.size = static_cast<std::uint8_t>(utf8.size);
    return glyph;
}

constexpr std::array<Utf8Glyph, 256> BuildUtf8(const std::array<char32_t, 256>& glyphs) {
    std::array<Utf8Glyph, 256> utf8{};
    for (std::size_t byte = 0; byte < 256; ++byte) utf8[byte] = GlyphUtf8(glyphs[byte]);
    return utf8;
}

// A constexpr copy private to this file, because the static_assert needs values the compiler can
// read; the public tables and UnicodeToCp437 draw on it too.
constexpr std::array<char32_t, 256> kGlyphs = BuildGlyphs();

// Every glyph lies in the Basic Multilingual Plane, so three UTF-8 bytes always suffice.
static_assert([] {
    for (const char32_t glyph : kGlyphs) {
        if (glyph > 0xFFFF) return false;
    }
    return true;
}());

} // namespace

// The extern declarations in the header give these const arrays external linkage; without them
// they would be local to this file. Both initializers are constant expressions, so the tables are
// filled before any dynamic initialization runs.
const std::array<char32_t, 256> kCp437ToUnicode = kGlyphs;
const std::array<Utf8Glyph, 256> kCp437Utf8 = BuildUtf8(kGlyphs);

int UnicodeToCp437(char32_t codePoint) {
    // Without this check "A" would return 0x41, and callers could not tell plain ASCII from a
    // special glyph.
    if (codePoint < 0x80) return -1;
    // A linear search of at most 255 entries. U+2302 returns 0x7F and U+00E9 returns 0x82, while a
    // character outside the code page, such as U+20AC, runs through to -1.
    for (int byte = 1; byte < 0x100; ++byte) {
        if (kGlyphs[static_cast<std::size_t>(byte)] == codePoint) return byte;
    }
    return -1;
}

} // namespace pc
