// The message scroller: rows 189-196 of the frame buffer hold an 8-pixel band that moves one
// pixel to the left per step; each step draws one new pixel column at column 319, the column
// of the message that scrollPosition names, glyph row r in palette entry 15 + r.
//
// The built-in message comes from assets/message.txt, embedded when the program is built; a
// board's own replaces it before the intro starts (board_assets.h). Either is held as a
// counted string (length byte, then the characters from index 1).
#include <cstddef>

#include "adintro/intro.h"
#include "adintro_assets/message_text.h"
#include "platform/vga_bios.h"

namespace adintro {

namespace {

inline constexpr std::uint8_t kTopRowShade = 16; // glyph row r has colour 15 + r

consteval CountedMessage CountedBuiltInMessage() {
    static_assert(kMessageText.size() <= kMaxMessageLength, "message longer than 255 characters");
    CountedMessage counted{};
    counted[0] = static_cast<std::uint8_t>(kMessageText.size());
    for (std::size_t i = 0; i < kMessageText.size(); ++i) {
        if (kMessageText[i] < kFirstPrintable || kMessageText[i] > kLastPrintable)
            throw "message must be printable ASCII";
        counted[i + 1] = kMessageText[i];
    }
    return counted;
}

std::uint8_t* BandRow(int row) {
    return pc::FrameBuffer().data() + static_cast<std::size_t>(row * pc::kGraphicsWidth);
}

int MessageColumns() {
    return 8 * scrollMessage[0];
}

} // namespace

const CountedMessage BuiltInMessage = CountedBuiltInMessage();
CountedMessage scrollMessage = CountedBuiltInMessage();
GlyphTable glyphTable{};
std::int16_t scrollPosition = 0;

void LoadGlyphTable() {
    for (int code = 0; code < pc::kRomFontGlyphs; ++code) {
        for (int row = 0; row < kGlyphBytes; ++row) {
            const auto at = static_cast<std::size_t>(code * kGlyphBytes + row);
            glyphTable[at] = pc::RomFont[at];
        }
    }
}

void ScrollBand() {
    for (int row = kBandFirstRow; row < kBandFirstRow + kBandRows; ++row) {
        std::uint8_t* line = BandRow(row);
        pc::MoveBytes(line, line + 1, kBandLastColumn);
    }
}

void DrawScrollColumn(std::int16_t position) {
    if (position < 1 || position > MessageColumns()) {
        for (int row = 0; row < kBandRows; ++row) BandRow(kBandFirstRow + row)[kBandLastColumn] = 0;
        return;
    }
    const int character = (position - 1) / 8 + 1;
    const int column = (position - 1) % 8;
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> column);
    const std::size_t glyph =
        static_cast<std::size_t>(scrollMessage[static_cast<std::size_t>(character)]) * kGlyphBytes;
    for (int row = 0; row < kBandRows; ++row) {
        const bool set = (glyphTable[glyph + static_cast<std::size_t>(row)] & mask) != 0;
        BandRow(kBandFirstRow + row)[kBandLastColumn] =
            set ? static_cast<std::uint8_t>(kTopRowShade + row) : 0;
    }
}

void ScrollStep() {
    ScrollBand();
    DrawScrollColumn(scrollPosition);
    scrollPosition = static_cast<std::int16_t>(scrollPosition + 1);
}

void WrapScrollPosition() {
    if (scrollPosition > MessageColumns()) scrollPosition = 1;
}

void UseBuiltInAssets() {
    boardLogo = LogoPicture;
    scrollMessage = BuiltInMessage;
}

} // namespace adintro
