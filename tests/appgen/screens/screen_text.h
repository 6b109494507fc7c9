// Test helpers for stored text screens: text given as UTF-8 becomes code page 437 bytes through
// a table of the glyphs these screens use, and a run of cells renders back as UTF-8 text plus
// foreground and background maps (one hex digit per cell), so that a failing comparison shows
// what a person would see.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace screentest {

inline constexpr int kColumns = 80;
inline constexpr int kRowBytes = 160;
inline constexpr int kScreenRows = 25;
inline constexpr std::uint8_t kBlank = 0x20;

constexpr std::uint8_t Colour(int foreground, int background) {
    return pc::MakeAttribute(foreground, background);
}

struct Glyph {
    std::string_view utf8;
    std::uint8_t byte;
};

// The box, shade and block glyphs of the screens, with their code page 437 codes.
inline constexpr std::array<Glyph, 16> kGlyphs{{
    {"─", 0xC4},
    {"│", 0xB3},
    {"┌", 0xDA},
    {"┐", 0xBF},
    {"└", 0xC0},
    {"┘", 0xD9},
    {"┤", 0xB4},
    {"├", 0xC3},
    {"┬", 0xC2},
    {"┴", 0xC1},
    {"░", 0xB0},
    {"▒", 0xB1},
    {"▓", 0xB2},
    {"█", 0xDB},
    {"▄", 0xDC},
    {"▀", 0xDF},
}};

// ASCII passes through; the glyphs above become their bytes; anything else is a test bug.
inline std::vector<std::uint8_t> ToCp437(std::string_view utf8) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(utf8[i++]));
            continue;
        }
        bool found = false;
        for (const Glyph& glyph : kGlyphs) {
            if (utf8.substr(i, glyph.utf8.size()) == glyph.utf8) {
                bytes.push_back(glyph.byte);
                i += glyph.utf8.size();
                found = true;
                break;
            }
        }
        if (!found) {
            bytes.push_back('?');
            ++i;
        }
    }
    return bytes;
}

inline std::string RenderText(const std::uint8_t* row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
        const std::uint8_t byte = row[column * 2];
        std::string_view shown = "\xC2\xB7"; // a middle dot for bytes the table lacks
        if (byte >= 0x20 && byte < 0x7F) {
            text.push_back(static_cast<char>(byte));
            continue;
        }
        for (const Glyph& glyph : kGlyphs) {
            if (glyph.byte == byte) shown = glyph.utf8;
        }
        text += shown;
    }
    return text;
}

// shift 0: foreground digits; shift 4: background digits (bit 7 shows as 8-F).
inline std::string RenderColours(const std::uint8_t* row, int shift) {
    std::string map;
    for (int column = 0; column < kColumns; ++column) {
        const int value = (row[column * 2 + 1] >> shift) & 0x0F;
        map.push_back("0123456789ABCDEF"[value]);
    }
    return map;
}

inline std::string RenderRow(const std::uint8_t* row, int screenRow) {
    std::string label = std::to_string(screenRow);
    if (label.size() < 2) label.insert(label.begin(), '0');
    return label + " text |" + RenderText(row) + "|\n" + label + " fore |" + RenderColours(row, 0) +
           "|\n" + label + " back |" + RenderColours(row, 4) + "|\n";
}

} // namespace screentest
