// The colour tiers in the tests: running a program on a pseudo-terminal in a given tier, and
// reading a libvterm view (tests/support/vterm_view.h) in any tier and over the rows a 24-row
// terminal shows. CompareWithScreen knows 16 colours and 24-bit over all 25 rows; these add
// the 256-colour tier and a row count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/colour.h"
#include "platform/kit/escapes.h"
#include "platform/kit/screen_encoder.h"
#include "platform/pc.h"
#include "tests/support/pty_harness.h"
#include "tests/support/vterm_view.h"

namespace pc::test {

inline constexpr ColourTier kColourTiers[] = {ColourTier::Ansi16, ColourTier::Xterm256,
                                              ColourTier::TrueColour};

inline const char* TierName(ColourTier tier) {
    switch (tier) {
    case ColourTier::Ansi16:
        return "16 colours";
    case ColourTier::Ansi8:
        return "8 colours";
    case ColourTier::Xterm256:
        return "256 colours";
    case ColourTier::TrueColour:
        return "24-bit";
    }
    return "?";
}

// Runs the program in the tier's environment: TERM=xterm (16), the session's own TERM
// xterm-256color (256), or COLORTERM=truecolor (24-bit). TERM=xterm goes through env(1),
// since the session's TERM entry stands first in the environment it builds.
inline PtySession::Start RunInTier(PtySession& session, ColourTier tier, const std::string& program,
                                   const std::string& workingDirectory = {},
                                   const std::vector<std::string>& arguments = {}) {
    if (tier == ColourTier::Ansi16) {
        std::vector<std::string> command = {"TERM=xterm", program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return session.Run("/usr/bin/env", command, {}, workingDirectory);
    }
    const std::vector<std::string> environment =
        tier == ColourTier::TrueColour ? std::vector<std::string>{"COLORTERM=truecolor"}
                                       : std::vector<std::string>{};
    return session.Run(program, arguments, environment, workingDirectory);
}

// Erased (0) or written as a space: a blank either way.
inline bool IsBlankGlyph(char32_t glyph) {
    return glyph == 0 || glyph == U' ';
}

// 0xRRGGBB, as the view gives a colour.
inline std::uint32_t RgbValue(const Rgb& rgb) {
    return static_cast<std::uint32_t>(rgb.red) << 16 | static_cast<std::uint32_t>(rgb.green) << 8 |
           rgb.blue;
}

// The view's colour is the DOS colour as the tier sends it (a set colour, never the
// terminal's default).
inline bool ShowsTextColour(const ViewColour& colour, int dosColour, ColourTier tier,
                            bool foreground) {
    if (colour.isDefault) return false;
    switch (tier) {
    case ColourTier::Ansi16:
    case ColourTier::Ansi8: // bold 30-37 shows as 8-15, as the view reads it
        return !colour.isRgb &&
               colour.index == AnsiColourIndex(dosColour) + (foreground && dosColour >= 8 ? 8 : 0);
    case ColourTier::Xterm256:
        return !colour.isRgb && colour.index == kTextXterm256[static_cast<std::size_t>(dosColour)];
    case ColourTier::TrueColour:
        return colour.isRgb &&
               colour.rgb == RgbValue(kTextPalette[static_cast<std::size_t>(dosColour)]);
    }
    return false;
}

// The colours of rows 1..rowCount against the screen's attributes: "" when all match, else
// the first cell that differs.
inline std::string CompareColours(const VtermView& view, const TextScreen& screen, ColourTier tier,
                                  int rowCount = kTextRows) {
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const std::uint8_t attribute =
                screen.cells[static_cast<std::size_t>(CellOffset(column, row) + 1)];
            const ViewCell cell = view.Cell(column, row);
            if (!ShowsTextColour(cell.background, AttributeBackground(attribute), tier, false) ||
                (!IsBlankGlyph(cell.glyph) &&
                 !ShowsTextColour(cell.foreground, AttributeForeground(attribute), tier, true))) {
                return "colours of cell " + std::to_string(column + 1) + "," +
                       std::to_string(row + 1);
            }
        }
    }
    return {};
}

inline bool SameColour(const ViewColour& a, const ViewColour& b) {
    return a.isDefault == b.isDefault && a.isRgb == b.isRgb && a.index == b.index && a.rgb == b.rgb;
}

// Two views cell for cell over their top rowCount rows: glyphs, backgrounds, and the
// foregrounds of cells that are not blank. "" when they agree, else the first difference.
inline std::string CompareViewRows(const VtermView& want, const VtermView& got, int rowCount) {
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const ViewCell a = want.Cell(column, row);
            const ViewCell b = got.Cell(column, row);
            const bool blank = IsBlankGlyph(a.glyph);
            if ((blank ? !IsBlankGlyph(b.glyph) : a.glyph != b.glyph) ||
                !SameColour(a.background, b.background) ||
                (!blank && !SameColour(a.foreground, b.foreground))) {
                return "cell " + std::to_string(column + 1) + "," + std::to_string(row + 1);
            }
        }
    }
    return {};
}

// Rows 1..rowCount of the view against the screen: the screen is drawn by the row encoder on a
// 25-row terminal of its own, checked there against the screen's cells and attributes, and
// compared cell for cell with the view. "" when all agree, else what differs first.
inline std::string CompareShownRows(const VtermView& view, const TextScreen& screen,
                                    ColourTier tier, int rowCount) {
    VtermView reference(kTextColumns, kTextRows);
    ShownTerminal shown;
    const auto out = std::make_unique<FrameBytes>();
    EncodeFrame(screen, shown, EncoderOptions{tier, true, kTextRows}, *out);
    reference.Feed(out->View());
    const std::string drawn =
        tier == ColourTier::Xterm256
            ? CompareColours(reference, screen, tier)
            : CompareWithScreen(reference, screen, tier == ColourTier::TrueColour);
    if (!drawn.empty()) return "reference: " + drawn;
    return CompareViewRows(reference, view, rowCount);
}

// The SGR parameters each 16-colour form may send: 0 (a reset), 30-37 and 40-47, and besides
// them 90-97 and 100-107 (16 colours) or 1, bold (8 colours).
inline bool SixteenColourParameter(int parameter) {
    return parameter == 0 || (parameter >= 30 && parameter <= 37) ||
           (parameter >= 40 && parameter <= 47) || (parameter >= 90 && parameter <= 97) ||
           (parameter >= 100 && parameter <= 107);
}
inline bool EightColourParameter(int parameter) {
    return parameter == 0 || parameter == 1 || (parameter >= 30 && parameter <= 37) ||
           (parameter >= 40 && parameter <= 47);
}

// The first SGR sequence (CSI params m) in the bytes with a parameter the rule refuses, as
// text with ESC shown as "^["; "" when there is none. An empty parameter is 0.
inline std::string SgrOutside(std::string_view bytes, bool (*allowed)(int)) {
    for (std::size_t at = bytes.find(escapes::kCsi); at != std::string_view::npos;
         at = bytes.find(escapes::kCsi, at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        if (end >= bytes.size()) break;
        const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
        if (bytes[end] != 'm' || (!parameters.empty() && parameters[0] == '?')) continue;
        int value = 0;
        bool refused = false;
        for (const char c : parameters) {
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                continue;
            }
            refused = refused || c != ';' || !allowed(value);
            value = 0;
        }
        if (refused || !allowed(value)) return "^[" + std::string(bytes.substr(at + 1, end - at));
    }
    return {};
}

} // namespace pc::test
