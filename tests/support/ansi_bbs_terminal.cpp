// The model terminal: bytes in, cells out; an unknown byte or sequence is an error.
#include "ansi_bbs_terminal.h"

#include <cstdio>
#include <vector>

#include "platform/kit/colour.h"
#include "platform/kit/output_profile.h"

namespace pc::test {

namespace {

// Feed drives a three-phase state machine, one byte at a time. In Ground a byte moves the cursor
// or goes to Put; ESC and '[' lead to Csi, where parameters gather until a final byte hands them
// to Sequence. The phase and the parameters are members, so a sequence may be split between two
// calls of Feed. Put, LineFeed and Sequence share the cursor, the cells and the current attribute,
// and Compare then holds the cells against the machine's screen. An error does not stop the
// parsing.
constexpr char kEscape = 0x1B;
constexpr char kCarriageReturn = 0x0D;
constexpr char kLineFeed = 0x0A;
constexpr char kBackspace = 0x08;

// Splits at each ';' and gives -1 for a missing number, so that each command can apply its own
// default. The result has at least one element: "" gives {-1}, "5;" gives {5, -1} and "12;40"
// gives {12, 40}.
std::vector<int> Numbers(const std::string& parameters, bool& valid) {
    std::vector<int> numbers;
    int value = -1;
    for (const char c : parameters) {
        if (c >= '0' && c <= '9') {
            // The first digit replaces the -1 instead of extending it: "12" goes from -1 to 1 to
            // 12.
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';') {
            numbers.push_back(value);
            value = -1;
        } else {
            valid = false;
        }
    }
    numbers.push_back(value);
    return numbers;
}

bool IsBlank(std::uint8_t character) {
    return character == 0x00 || character == 0x20 || character == 0xFF;
}

} // namespace

AnsiBbsTerminal::AnsiBbsTerminal() {
    for (std::size_t offset = 0; offset < cells.size(); offset += 2) {
        cells[offset] = ' ';
        cells[offset + 1] = kDefaultAttribute;
    }
}

void AnsiBbsTerminal::Fail(std::string_view what) {
    // Later errors may only follow from the first, so they must not overwrite it.
    if (error.empty()) error = std::string(what);
}

void AnsiBbsTerminal::LineFeed() {
    if (row < kTextRows - 1) {
        ++row;
        return;
    }
    ++scrolls;
    // The cursor stays on the bottom row and the rows move up by one instead. The bottom row still
    // holds its old cells after the copy, so it is blanked in the current attribute.
    std::copy(cells.begin() + kTextRowBytes, cells.end(), cells.begin());
    for (int c = 0; c < kTextColumns; ++c) {
        cells[static_cast<std::size_t>(CellOffset(c, row))] = ' ';
        cells[static_cast<std::size_t>(CellOffset(c, row) + 1)] = attribute;
    }
}

void AnsiBbsTerminal::Put(std::uint8_t byte) {
    const auto offset = static_cast<std::size_t>(CellOffset(column, row));
    cells[offset] = byte;
    cells[offset + 1] = attribute;
    // The wrap comes with the write in column 80, not with the next glyph, so a glyph in the
    // bottom-right cell scrolls the whole screen.
    if (++column == kTextColumns) {
        column = 0;
        LineFeed();
    }
}

void AnsiBbsTerminal::Sequence(char final) {
    bool valid = true;
    const bool privateMode = !parameters_.empty() && parameters_[0] == '?';
    const std::vector<int> numbers =
        Numbers(privateMode ? parameters_.substr(1) : parameters_, valid);
    const auto first = [&](int fallback) { return numbers[0] < 0 ? fallback : numbers[0]; };
    if (!valid && !privateMode) return Fail("CSI " + parameters_ + final);
    if (privateMode) {
        if (parameters_ != "?25" || (final != 'h' && final != 'l'))
            return Fail("CSI " + parameters_ + final);
        cursorVisible = final == 'h';
        return;
    }
    switch (final) {
    case 'H':
        if (numbers.size() > 2) return Fail("CUP with more than two parameters");
        row = first(1) - 1;
        column = (numbers.size() > 1 && numbers[1] >= 0 ? numbers[1] : 1) - 1;
        if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns)
            Fail("CUP outside the screen");
        return;
    case 'J':
        if (numbers.size() != 1 || numbers[0] != 2) return Fail("ED other than 2");
        for (std::size_t offset = 0; offset < cells.size(); offset += 2) {
            cells[offset] = ' ';
            cells[offset + 1] = attribute;
        }
        row = 0;
        column = 0;
        return;
    case 'K':
        if (numbers.size() != 1 || first(0) != 0) return Fail("EL other than 0");
        for (int c = column; c < kTextColumns; ++c) {
            cells[static_cast<std::size_t>(CellOffset(c, row))] = ' ';
            cells[static_cast<std::size_t>(CellOffset(c, row) + 1)] = attribute;
        }
        return;
    case 'n':
        if (numbers.size() != 1 || numbers[0] != 6) return Fail("DSR other than 6");
        answers += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "R";
        return;
    case 'm':
        for (const int number : numbers) {
            const int value = number < 0 ? 0 : number;
            if (value == 0) {
                attribute = kDefaultAttribute;
            } else if (value == 1) {
                attribute |= 0x08;
            } else if (value >= 30 && value <= 37) {
                attribute =
                    static_cast<std::uint8_t>((attribute & 0xF8) | AnsiColourIndex(value - 30));
            } else if (value >= 40 && value <= 47) {
                attribute = static_cast<std::uint8_t>((attribute & 0x8F) |
                                                      AnsiColourIndex(value - 40) << 4);
            } else {
                return Fail("SGR " + std::to_string(value));
            }
        }
        return;
    default:
        return Fail("CSI " + parameters_ + final);
    }
}

void AnsiBbsTerminal::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (phase_) {
        case Phase::Ground:
            if (c == kEscape) {
                phase_ = Phase::Escape;
            } else if (c == kCarriageReturn) {
                column = 0;
            } else if (c == kLineFeed) {
                LineFeed();
            } else if (c == kBackspace) {
                if (column > 0) --column;
            } else if (AnsiBbsActsOn(byte)) {
                Fail("control byte " + std::to_string(byte));
            } else {
                Put(byte);
            }
            break;
        case Phase::Escape:
            if (c != '[') Fail("ESC " + std::string(1, c));
            // After an unknown escape the model returns to plain text without drawing the byte.
            // Clearing the parameters keeps those of the previous sequence out of the next one.
            phase_ = c == '[' ? Phase::Csi : Phase::Ground;
            parameters_.clear();
            break;
        case Phase::Csi:
            // A byte from 0x40 to 0x7E ends a CSI sequence; digits, ';' and '?' lie below that
            // range and are collected.
            if (byte >= 0x40 && byte <= 0x7E) {
                Sequence(c);
                phase_ = Phase::Ground;
            } else if (parameters_.size() < 32) {
                parameters_ += c;
            } else {
                Fail("over-long sequence");
            }
            break;
        }
    }
}

std::string AnsiBbsTerminal::Compare(const TextScreen& screen, int rowCount) const {
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < kTextColumns; ++c) {
            const auto offset = static_cast<std::size_t>(CellOffset(c, r));
            const std::uint8_t want = screen.cells[offset];
            const std::uint8_t wantAttribute = screen.cells[offset + 1] & 0x7F;
            const std::uint8_t got = cells[offset];
            const std::uint8_t gotAttribute = cells[offset + 1];
            bool same = false;
            if (IsBlank(want)) {
                same = got == ' ' &&
                       AttributeBackground(gotAttribute) == AttributeBackground(wantAttribute);
            } else if (r == kTextRows - 1 && c == kTextColumns - 1) {
                same = true;
            } else {
                same = got == static_cast<std::uint8_t>(Cp437CellByte(want, Profile::AnsiBbs)) &&
                       gotAttribute == wantAttribute;
            }
            if (!same) {
                char where[96];
                std::snprintf(where, sizeof where,
                              "cell %d,%d: want %02X on %02X, shows %02X on %02X", c + 1, r + 1,
                              want, wantAttribute, got, gotAttribute);
                return where;
            }
        }
    }
    return {};
}

} // namespace pc::test
