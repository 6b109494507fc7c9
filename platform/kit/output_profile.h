// What a terminal is sent besides colours: the charset of the cells' glyphs and the profile of
// escape sequences it understands.
//
// Charsets:
//   UTF-8   each cell as the UTF-8 of its code page 437 glyph (cp437.h), 1-3 bytes.
//   CP437   each cell as one raw byte, for terminals that show code page 437 themselves.
// Profiles:
//   Xterm     the sequences of today's terminals (alternate screen, ECH, CSI C/D, DECSCUSR,
//             synchronized updates, the colour tiers of colour.h).
//   AnsiBbs   only what ANSI.SYS-era terminals understand: CUP, ED, EL, SGR 0, 1, 30-37 and
//             40-47 (a bright foreground is bold), cursor hide and show. Such a terminal
//             wraps at once after column 80 and scrolls when the bottom-right cell is written.
//
// The run's charset is the --charset option's when one was given, else CP437 on an ANSI-BBS
// connection and UTF-8 everywhere else, in a C or POSIX locale too: the terminals behind such
// sessions (containers, ssh without LANG) are UTF-8, and a Latin-1 one shows CP437 no better.
//
// Cells 0x00-0x1F and 0x7F in CP437: the PC shows them as pictures, and an ANSI-BBS terminal
// does as well, except for the bytes its console acts on (BEL, BS, HT, LF, FF, CR, ESC). Those,
// and all of them on any other terminal, go out as the nearest ASCII character, so no cell
// ever reaches the terminal as a control.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

enum class Charset : std::uint8_t { Utf8, Cp437 };
enum class Profile : std::uint8_t { Xterm, AnsiBbs };

// The --charset option's value: "utf8" or "cp437". False for anything else.
bool ParseCharset(std::string_view text, Charset& charset);

// The rule above: the option when given, else by the profile of the connection.
Charset ChooseCharset(std::optional<Charset> option, Profile profile);

// Sets the charset option for the rest of the run (before a host opens); RunCharset applies
// the rule with it.
void OverrideCharset(Charset charset);
Charset RunCharset(Profile profile);

// The nearest ASCII character of each picture of 0x00-0x1F (0x00 a blank).
inline constexpr std::array<char, 32> kLowGlyphAscii = {
    ' ', 'o', 'O', 'v', '*', '%', '^', '.', // 00-07: blank, faces, suits, bullet
    '#', 'o', '#', 'd', '+', 'd', 'd', '*', // 08-0F: inverse bullet, rings, signs, notes, sun
    '>', '<', '|', '!', 'P', 'S', '_', '|', // 10-17: pointers, arrows, pilcrow, section
    '^', 'v', '>', '<', 'L', '-', '^', 'v', // 18-1F: arrows, right angle, triangles
};
inline constexpr char kHouseAscii = '^'; // 0x7F

// True for the bytes below 0x20 that an ANSI-BBS terminal acts on instead of showing.
constexpr bool AnsiBbsActsOn(std::uint8_t byte) {
    switch (byte) {
    case 0x00: // NUL
    case 0x07: // BEL
    case 0x08: // BS
    case 0x09: // HT
    case 0x0A: // LF
    case 0x0C: // FF
    case 0x0D: // CR
    case 0x1B: // ESC
        return true;
    default:
        return false;
    }
}

// The one byte a cell's character goes out as in CP437; never a control byte.
constexpr char Cp437CellByte(std::uint8_t character, Profile profile) {
    const bool picture = character < 0x20 || character == 0x7F;
    if (!picture) return static_cast<char>(character);
    if (profile == Profile::AnsiBbs && !AnsiBbsActsOn(character))
        return static_cast<char>(character);
    return character == 0x7F ? kHouseAscii : kLowGlyphAscii[character];
}

// Typed CP437 text (a CP437 terminal's keyboard) as UTF-8 for the key decoder: bytes
// 0x80-0xFF become their glyphs' UTF-8, every other byte stays as it is. out needs room for
// 3 * size bytes; returns the count written.
std::size_t Cp437InputToUtf8(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out);

} // namespace pc
