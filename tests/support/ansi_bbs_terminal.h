// A strict model of an ANSI.SYS-era terminal of 80x25 cells that shows code page 437 bytes,
// for checking what the ANSI-BBS profile sends.
//
// It knows CR, LF, BS, CUP (CSI r;c H), ED (CSI 2 J, which homes the cursor), EL (CSI K),
// SGR 0, 1, 30-37 and 40-47 (bold makes the foreground bright) and cursor hide and show
// (CSI ?25 l/h), and answers DSR 6 (CSI 6 n) with the cursor's place (CSI row ; column R, in
// answers, for the caller to send back). Every other byte below 0x20 and every other sequence is an
// error: the first one is kept in error. Every other byte is a glyph. Writing column 80 wraps at
// once to the next row; a wrap or LF past row 25 scrolls (counted in scrolls).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace pc::test {

struct AnsiBbsTerminal {
    std::array<std::uint8_t, kTextScreenBytes> cells{}; // glyph byte, attribute (bold = bit 3)
    int column = 0;                                     // 0-based
    int row = 0;
    bool cursorVisible = true;
    std::uint8_t attribute = kDefaultAttribute;
    int scrolls = 0;
    std::string error;   // "" while every byte was understood
    std::string answers; // what the terminal sends back (to DSR 6), until the caller takes it

    AnsiBbsTerminal();
    void Feed(std::string_view bytes);

    // Against the machine's screen over rows 1..rowCount: glyphs as the profile sends them,
    // blanks (0x00, 0x20, 0xFF) by their background only, colours in full otherwise. The
    // bottom-right cell is skipped when it holds a glyph (the profile never writes one there).
    // "" when all agree, else the first cell that differs.
    std::string Compare(const TextScreen& screen, int rowCount = kTextRows) const;

  private:
    void Put(std::uint8_t byte);
    void LineFeed();
    void Sequence(char final);
    void Fail(std::string_view what);

    enum class Phase { Ground, Escape, Csi };
    Phase phase_ = Phase::Ground;
    std::string parameters_;
};

} // namespace pc::test
