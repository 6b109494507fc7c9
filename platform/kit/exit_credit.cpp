// Encodes a text row for the user's terminal: CP437 to UTF-8, attributes to SGR colours.
#include "exit_credit.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/kit/cp437.h"
#include "platform/kit/escapes.h"

namespace pc {

namespace {

// The sixteen VGA text colours as 24-bit RGB, PC colour order.
constexpr std::array<std::uint32_t, 16> kTextColourRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

using namespace escapes;

constexpr int kSgrDefaultBackground = 49;
constexpr std::uint8_t kBlank = ' ';

int AnsiColour(int pcColour) {
    return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

void AppendTrueColour(std::string& out, int selector, int pcColour) {
    const std::uint32_t rgb = kTextColourRgb[static_cast<std::size_t>(pcColour)];
    out += std::to_string(selector);
    out += ';';
    out += std::to_string(kSgrTrueColourSelector);
    out += ';';
    out += std::to_string(rgb >> 16);
    out += ';';
    out += std::to_string((rgb >> 8) & 0xFF);
    out += ';';
    out += std::to_string(rgb & 0xFF);
}

void AppendColours(std::string& out, std::uint8_t attribute, ColourDepth depth) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    out += kCsi;
    if (depth == ColourDepth::TrueColour) {
        AppendTrueColour(out, kSgrTrueForeground, foreground);
    } else {
        const int base = (foreground & 8) != 0 ? kSgrBrightForeground : kSgrForeground;
        out += std::to_string(base + AnsiColour(foreground & 7));
    }
    out += ';';
    if (background == 0) {
        out += std::to_string(kSgrDefaultBackground);
    } else if (depth == ColourDepth::TrueColour) {
        AppendTrueColour(out, kSgrTrueBackground, background);
    } else {
        out += std::to_string(kSgrBackground + AnsiColour(background));
    }
    out += kSgrFinal;
}

bool IsBlank(std::uint8_t character) {
    return character == kBlank || character == 0;
}

} // namespace

ColourDepth TerminalColourDepth() {
    const char* value = std::getenv("COLORTERM");
    if (value == nullptr) return ColourDepth::Ansi16;
    const std::string_view name = value;
    return name == "truecolor" || name == "24bit" ? ColourDepth::TrueColour : ColourDepth::Ansi16;
}

void EncodeTextRow(const TextScreen& text, int row, ColourDepth depth, std::string& out) {
    const std::size_t first = static_cast<std::size_t>(CellOffset(0, row));
    int length = kTextColumns;
    while (length > 0 && IsBlank(text.cells[first + static_cast<std::size_t>(length - 1) * 2]))
        --length;
    int lastAttribute = -1;
    for (int column = 0; column < length; ++column) {
        const std::size_t cell = first + static_cast<std::size_t>(column) * 2;
        const std::uint8_t attribute = text.cells[cell + 1] & 0x7F;
        if (attribute != lastAttribute) AppendColours(out, attribute, depth);
        lastAttribute = attribute;
        out += kCp437Utf8[text.cells[cell]].View();
    }
    out += kResetAttributes;
    out += kCrLf;
}

void PrintCreditLine(const TextScreen& text) {
    std::string line;
    EncodeTextRow(text, 0, TerminalColourDepth(), line);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, line.data() + written, line.size() - written);
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

} // namespace pc
