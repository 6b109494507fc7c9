// Cell diffing and the choice of the shortest bytes. Rows are scanned top to bottom, left to
// right; at each changed cell the cursor is moved there by the cheapest means, the pen is set
// to the cell's colours (only the parts that differ) and the glyph written. A run of blanks
// of one background may instead be erased (ECH) when that is shorter. At the end the cursor
// goes where the machine's cursor is and the pen is set to the colours under it, so that a
// letter typed there next costs one byte. The ANSI-BBS profile leaves out the sequences such
// terminals do not know (output_profile.h) and takes their own wrap and scroll rules.
#include "screen_encoder.h"

#include <cstring>

#include "cp437.h"
#include "escapes.h"

namespace pc {

namespace {

constexpr std::uint8_t kColourMask = 0x7F; // without the blink bit
constexpr std::uint8_t kBrightBit = 0x08;
constexpr int kLastColumn = kTextColumns - 1;
// Longest run of single-byte cursor moves (BS) or rewritten cells worth considering.
constexpr int kMaxBackspaces = 6;
constexpr int kMaxRewriteBytes = 12;

using MoveBytes = ByteBuffer<32>;

bool IsBlank(std::uint8_t character) {
    return character == 0x00 || character == 0x20 || character == 0xFF;
}

bool SameLook(std::uint8_t character1, std::uint8_t attribute1, std::uint8_t character2,
              std::uint8_t attribute2) {
    if (IsBlank(character1) && IsBlank(character2)) {
        return (attribute1 & kAttributeBackgroundMask) == (attribute2 & kAttributeBackgroundMask);
    }
    return character1 == character2 && (attribute1 & kColourMask) == (attribute2 & kColourMask);
}

// The byte each character goes out as in CP437, per profile.
template <Profile P>
constexpr std::array<char, 256> kCp437Bytes = [] {
    std::array<char, 256> bytes{};
    for (int character = 0; character < 256; ++character)
        bytes[static_cast<std::size_t>(character)] =
            Cp437CellByte(static_cast<std::uint8_t>(character), P);
    return bytes;
}();

std::string_view GlyphBytes(std::uint8_t character, Charset charset = Charset::Utf8,
                            Profile profile = Profile::Xterm) {
    if (IsBlank(character)) return " ";
    if (charset == Charset::Utf8) return kCp437Utf8[character].View();
    const auto& bytes =
        profile == Profile::AnsiBbs ? kCp437Bytes<Profile::AnsiBbs> : kCp437Bytes<Profile::Xterm>;
    return {&bytes[character], 1};
}

int DigitCount(int value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// CSI n <final>, the count left out when it is 1.
template <std::size_t Capacity>
void AppendCountedSequence(ByteBuffer<Capacity>& out, int count, char final) {
    out.Append(escapes::kCsi);
    if (count != 1) out.AppendNumber(count);
    out.AppendByte(final);
}

int CountedSequenceBytes(int count) {
    return 3 + (count == 1 ? 0 : DigitCount(count));
}

struct Encoder {
    const TextScreen& screen;
    ShownTerminal& shown;
    const EncoderOptions& options;
    FrameBytes& out;

    std::uint8_t Character(int column, int row) const {
        return screen.cells[static_cast<std::size_t>(CellOffset(column, row))];
    }
    std::uint8_t Attribute(int column, int row) const {
        return screen.cells[static_cast<std::size_t>(CellOffset(column, row) + 1)];
    }
    bool AnsiBbs() const { return options.profile == Profile::AnsiBbs; }
    // Bright foregrounds as bold, SGR 0 to end them: the ANSI-BBS profile and the 8-colour tier.
    bool BoldBright() const { return AnsiBbs() || options.colourTier == ColourTier::Ansi8; }
    std::string_view Glyph(std::uint8_t character) const {
        return GlyphBytes(character, options.charset, options.profile);
    }
    bool Changed(int column, int row) const {
        if (!shown.cellsKnown) return true;
        const auto offset = static_cast<std::size_t>(CellOffset(column, row));
        return !SameLook(shown.cells[offset], shown.cells[offset + 1], screen.cells[offset],
                         screen.cells[offset + 1]);
    }
    // The pen draws this cell right without a colour change.
    bool PenFits(int column, int row) const {
        if (!shown.penKnown) return false;
        const std::uint8_t attribute = Attribute(column, row);
        if (IsBlank(Character(column, row))) {
            return (shown.pen & kAttributeBackgroundMask) == (attribute & kAttributeBackgroundMask);
        }
        return (shown.pen & kColourMask) == (attribute & kColourMask);
    }
};

// Writes the cells [from, to) of a row again as they are; they must already look right, so
// this only moves the cursor. Fails (overflowed) when the pen does not fit one of them.
void AppendRewrite(const Encoder& encoder, int from, int to, int row, MoveBytes& move) {
    for (int column = from; column < to; ++column) {
        if (encoder.Changed(column, row) || !encoder.PenFits(column, row)) {
            move.overflowed = true;
            return;
        }
        move.Append(encoder.Glyph(encoder.Character(column, row)));
        if (move.size > static_cast<std::size_t>(kMaxRewriteBytes)) move.overflowed = true;
    }
}

bool Shorter(const MoveBytes& candidate, const MoveBytes& best) {
    return !candidate.overflowed && (best.overflowed || candidate.size < best.size);
}

// Appends the bytes of a part of a move; a part that could not be made spoils the whole.
void AppendPart(MoveBytes& move, const MoveBytes& part) {
    if (part.overflowed) move.overflowed = true;
    move.Append(part.View());
}

// Cursor from column `from` to column `to` on the row it is on. Overflowed when there is no
// way on the row (the ANSI-BBS profile has no CSI C and D): the caller takes CUP.
void AppendHorizontal(const Encoder& encoder, int from, int to, int row, MoveBytes& best) {
    best.Clear();
    if (to == from) return;
    if (to > from) {
        AppendRewrite(encoder, from, to, row, best);
        if (encoder.AnsiBbs()) return;
        if (best.overflowed ||
            best.size > static_cast<std::size_t>(CountedSequenceBytes(to - from))) {
            best.Clear();
            AppendCountedSequence(best, to - from, escapes::kCursorForwardFinal);
        }
        return;
    }
    if (encoder.AnsiBbs())
        best.overflowed = true;
    else
        AppendCountedSequence(best, from - to, escapes::kCursorBackFinal);
    if (from - to <= kMaxBackspaces) {
        MoveBytes backspaces;
        for (int i = 0; i < from - to; ++i) backspaces.AppendByte(escapes::kBackspace);
        if (Shorter(backspaces, best)) best = backspaces;
    }
    MoveBytes fromStart;
    fromStart.AppendByte(escapes::kCarriageReturn);
    if (to > 0) {
        MoveBytes rest;
        AppendHorizontal(encoder, 0, to, row, rest);
        AppendPart(fromStart, rest);
    }
    if (Shorter(fromStart, best)) best = fromStart;
}

void AppendCursorPosition(MoveBytes& move, int column, int row) {
    move.Append(escapes::kCsi);
    if (row != 0 || column != 0) move.AppendNumber(row + 1);
    if (column != 0) {
        move.AppendByte(';');
        move.AppendNumber(column + 1);
    }
    move.AppendByte(escapes::kCursorPositionFinal);
}

// From column 0 of fromRow: the same row, or LF to the next.
void AppendFromRowStart(const Encoder& encoder, int fromRow, int column, int row, MoveBytes& move) {
    if (row != fromRow && row != fromRow + 1) {
        move.overflowed = true;
        return;
    }
    if (row == fromRow + 1) move.AppendByte(escapes::kLineFeed);
    MoveBytes rest;
    AppendHorizontal(encoder, 0, column, row, rest);
    AppendPart(move, rest);
}

void MoveTo(Encoder& encoder, int column, int row) {
    ShownTerminal& shown = encoder.shown;
    const int fromColumn = shown.cursorColumn - 1;
    const int fromRow = shown.cursorRow - 1;
    if (shown.cursorKnown && fromColumn == column && fromRow == row) return;
    MoveBytes best;
    AppendCursorPosition(best, column, row);
    if (shown.cursorKnown && fromRow == row) {
        MoveBytes same;
        AppendHorizontal(encoder, fromColumn, column, row, same);
        if (Shorter(same, best)) best = same;
    }
    // LF moves down one row in the same column (output processing is off); it never
    // scrolls, since the row it goes to is one the terminal has.
    if (shown.cursorKnown && fromRow + 1 == row) {
        MoveBytes down;
        down.AppendByte(escapes::kLineFeed);
        MoveBytes rest;
        AppendHorizontal(encoder, fromColumn, column, row, rest);
        AppendPart(down, rest);
        if (Shorter(down, best)) best = down;
    }
    // CR ends a pending wrap at column 1 of the same row, whatever the terminal's width.
    if (!shown.cursorKnown && shown.wrapRow >= 0) {
        MoveBytes fromWrap;
        fromWrap.AppendByte(escapes::kCarriageReturn);
        AppendFromRowStart(encoder, shown.wrapRow, column, row, fromWrap);
        if (Shorter(fromWrap, best)) best = fromWrap;
    }
    encoder.out.Append(best.View());
    shown.cursorColumn = column + 1;
    shown.cursorRow = row + 1;
    shown.cursorKnown = true;
    shown.wrapRow = -1;
}

// The full colour setting of the ANSI-BBS profile: "CSI ;[1;]3f;4b m", bold for bright. The
// reset's 0 is left out: an omitted SGR parameter is 0 (ECMA-48), as ANSI.SYS-era terminals
// read it, and the byte counts in every bold-off change.
void AppendAnsiBbsColours(std::uint8_t attribute, FrameBytes& out) {
    out.Append(escapes::kCsi);
    out.AppendByte(';');
    if ((attribute & kBrightBit) != 0) {
        out.AppendNumber(escapes::kSgrBold);
        out.AppendByte(';');
    }
    out.AppendNumber(escapes::kSgrForeground + AnsiColourIndex(AttributeForeground(attribute)));
    out.AppendByte(';');
    out.AppendNumber(escapes::kSgrBackground + AnsiColourIndex(AttributeBackground(attribute)));
    out.AppendByte(escapes::kSgrFinal);
}

void AppendFullColours(const Encoder& encoder, std::uint8_t attribute) {
    if (encoder.BoldBright())
        AppendAnsiBbsColours(attribute, encoder.out);
    else
        AppendAttributeColours(attribute, encoder.options.colourTier, encoder.out);
}

// ANSI-BBS and 8-colour pen change: bold can only be turned off by SGR 0, which takes the
// full setting.
void SetAnsiBbsPen(Encoder& encoder, std::uint8_t attribute, bool foreground, bool background) {
    ShownTerminal& shown = encoder.shown;
    FrameBytes& out = encoder.out;
    const bool boldOn =
        foreground && (attribute & kBrightBit) != 0 && (shown.pen & kBrightBit) == 0;
    const bool boldOff =
        foreground && (attribute & kBrightBit) == 0 && (shown.pen & kBrightBit) != 0;
    if (boldOff) {
        AppendAnsiBbsColours(attribute, out);
        shown.pen = attribute;
        return;
    }
    const bool colour =
        foreground && (AttributeForeground(attribute) & 7) != (AttributeForeground(shown.pen) & 7);
    out.Append(escapes::kCsi);
    const char* separator = "";
    if (boldOn) {
        out.AppendNumber(escapes::kSgrBold);
        separator = ";";
    }
    if (colour) {
        out.Append(separator);
        out.AppendNumber(escapes::kSgrForeground + AnsiColourIndex(AttributeForeground(attribute)));
        separator = ";";
    }
    if (background) {
        out.Append(separator);
        out.AppendNumber(escapes::kSgrBackground + AnsiColourIndex(AttributeBackground(attribute)));
    }
    out.AppendByte(escapes::kSgrFinal);
    const std::uint8_t keptForeground = foreground ? attribute : shown.pen;
    shown.pen = static_cast<std::uint8_t>((keptForeground & kAttributeForegroundMask) |
                                          (attribute & kAttributeBackgroundMask));
}

// Pen to this attribute; for a blank only the background has to match.
void SetPen(Encoder& encoder, std::uint8_t attribute, bool blankOnly) {
    ShownTerminal& shown = encoder.shown;
    const ColourTier tier = encoder.options.colourTier;
    FrameBytes& out = encoder.out;
    attribute &= kColourMask;
    if (!shown.penKnown) {
        AppendFullColours(encoder, attribute);
        shown.pen = attribute;
        shown.penKnown = true;
        return;
    }
    const bool foreground =
        !blankOnly && AttributeForeground(shown.pen) != AttributeForeground(attribute);
    const bool background = AttributeBackground(shown.pen) != AttributeBackground(attribute);
    if (!foreground && !background) return;
    if (encoder.BoldBright()) {
        SetAnsiBbsPen(encoder, attribute, foreground, background);
        return;
    }
    out.Append(escapes::kCsi);
    if (foreground)
        AppendTextColour(out, AttributeForeground(attribute), ColourLayer::Foreground, tier);
    if (foreground && background) out.AppendByte(';');
    if (background)
        AppendTextColour(out, AttributeBackground(attribute), ColourLayer::Background, tier);
    out.AppendByte(escapes::kSgrFinal);
    const std::uint8_t keptForeground = foreground ? attribute : shown.pen;
    shown.pen = static_cast<std::uint8_t>((keptForeground & kAttributeForegroundMask) |
                                          (attribute & kAttributeBackgroundMask));
}

// Pen for a blank: its background only, unless the next glyph the row writes on that
// background needs another foreground; then both go in one colour change instead of two.
void SetBlankPen(Encoder& encoder, int column, int row) {
    const std::uint8_t attribute = encoder.Attribute(column, row);
    for (int next = column + 1; next < kTextColumns; ++next) {
        const std::uint8_t nextAttribute = encoder.Attribute(next, row);
        if ((nextAttribute & kAttributeBackgroundMask) != (attribute & kAttributeBackgroundMask))
            break;
        if (IsBlank(encoder.Character(next, row))) continue;
        if (encoder.Changed(next, row)) {
            SetPen(encoder, nextAttribute, false);
            return;
        }
        break;
    }
    SetPen(encoder, attribute, true);
}

void StoreCell(Encoder& encoder, int column, int row) {
    const auto offset = static_cast<std::size_t>(CellOffset(column, row));
    encoder.shown.cells[offset] = encoder.screen.cells[offset];
    encoder.shown.cells[offset + 1] = encoder.screen.cells[offset + 1];
}

void WriteCell(Encoder& encoder, int column, int row) {
    const std::uint8_t character = encoder.Character(column, row);
    MoveTo(encoder, column, row);
    if (IsBlank(character)) {
        SetBlankPen(encoder, column, row);
    } else {
        SetPen(encoder, encoder.Attribute(column, row), false);
    }
    encoder.out.Append(encoder.Glyph(character));
    StoreCell(encoder, column, row);
    // After the last column the terminal holds a pending wrap: the position is not trusted.
    // An ANSI-BBS terminal has already wrapped to the next row, so CR gives no known place.
    if (column == kLastColumn) {
        encoder.shown.cursorKnown = false;
        encoder.shown.wrapRow = encoder.AnsiBbs() ? -1 : row;
    } else {
        ++encoder.shown.cursorColumn;
    }
}

// Cells [column, column + count) of a blank run to erase with ECH, or 0 when writing them is
// as short. The run takes blanks of the first cell's background up to its last changed cell.
int EraseSpan(const Encoder& encoder, int column, int row) {
    if (!encoder.options.eraseKeepsBackground || encoder.AnsiBbs()) return 0;
    const std::uint8_t background = encoder.Attribute(column, row) & kAttributeBackgroundMask;
    int end = column;
    int lastChanged = column;
    while (end < kTextColumns && IsBlank(encoder.Character(end, row)) &&
           (encoder.Attribute(end, row) & kAttributeBackgroundMask) == background) {
        if (encoder.Changed(end, row)) lastChanged = end;
        ++end;
    }
    const int span = lastChanged - column + 1;
    bool moreOnRow = false;
    for (int next = lastChanged + 1; next < kTextColumns && !moreOnRow; ++next) {
        moreOnRow = encoder.Changed(next, row);
    }
    const int eraseBytes =
        CountedSequenceBytes(span) + (moreOnRow ? CountedSequenceBytes(span) : 0);
    return eraseBytes < span ? span : 0;
}

void EraseCells(Encoder& encoder, int column, int row, int count) {
    MoveTo(encoder, column, row);
    SetBlankPen(encoder, column, row);
    AppendCountedSequence(encoder.out, count, escapes::kEraseCharactersFinal);
    for (int i = 0; i < count; ++i) StoreCell(encoder, column + i, row);
}

// ANSI-BBS: the cells from column to the row's end when they are all blanks of one background
// and erasing them (EL) is shorter than writing the changed ones, or when the run holds the
// bottom-right cell, which is never written. 0 otherwise.
int EraseToEndSpan(const Encoder& encoder, int column, int row) {
    const std::uint8_t background = encoder.Attribute(column, row) & kAttributeBackgroundMask;
    int lastChanged = column;
    for (int next = column; next < kTextColumns; ++next) {
        if (!IsBlank(encoder.Character(next, row)) ||
            (encoder.Attribute(next, row) & kAttributeBackgroundMask) != background) {
            return 0;
        }
        if (encoder.Changed(next, row)) lastChanged = next;
    }
    const int span = lastChanged - column + 1;
    const bool holdsCorner = row == kTextRows - 1 && lastChanged == kLastColumn;
    return span > static_cast<int>(escapes::kEraseLine.size()) || holdsCorner
               ? kTextColumns - column
               : 0;
}

void EraseToEnd(Encoder& encoder, int column, int row) {
    MoveTo(encoder, column, row);
    SetBlankPen(encoder, column, row);
    encoder.out.Append(escapes::kEraseLine);
    for (int next = column; next < kTextColumns; ++next) StoreCell(encoder, next, row);
}

// ANSI-BBS: the cells of a row. The bottom-right cell is written by no glyph (it would
// scroll the terminal); a glyph there stays unshown.
void EncodeAnsiBbsRow(Encoder& encoder, int row) {
    for (int column = 0; column < kTextColumns; ++column) {
        if (!encoder.Changed(column, row)) continue;
        if (IsBlank(encoder.Character(column, row))) {
            if (const int span = EraseToEndSpan(encoder, column, row); span > 0) {
                EraseToEnd(encoder, column, row);
                return;
            }
        }
        if (row == kTextRows - 1 && column == kLastColumn) continue;
        WriteCell(encoder, column, row);
    }
}

void EncodeRow(Encoder& encoder, int row) {
    if (encoder.AnsiBbs()) {
        EncodeAnsiBbsRow(encoder, row);
        return;
    }
    for (int column = 0; column < kTextColumns;) {
        if (!encoder.Changed(column, row)) {
            ++column;
            continue;
        }
        if (IsBlank(encoder.Character(column, row))) {
            if (const int span = EraseSpan(encoder, column, row); span > 0) {
                EraseCells(encoder, column, row, span);
                column += span;
                continue;
            }
        }
        WriteCell(encoder, column, row);
        ++column;
    }
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

void EncodeCursor(Encoder& encoder) {
    ShownTerminal& shown = encoder.shown;
    FrameBytes& out = encoder.out;
    if (encoder.screen.cursorShape == CursorShape::Hidden) {
        if (!shown.cursorStateKnown || shown.cursorVisible) out.Append(escapes::kHideCursor);
        shown.cursorVisible = false;
        shown.cursorStateKnown = true;
        return;
    }
    const int column = Clamp(encoder.screen.cursorColumn, 1, kTextColumns) - 1;
    const int row = Clamp(encoder.screen.cursorRow, 1, encoder.options.shownRows) - 1;
    MoveTo(encoder, column, row);
    if (!shown.cursorStateKnown || !shown.cursorVisible) {
        if (!encoder.AnsiBbs() && encoder.options.abilities.cursorShapes)
            out.Append(escapes::kUnderlineCursor);
        out.Append(escapes::kShowCursor);
    }
    shown.cursorVisible = true;
    shown.cursorStateKnown = true;
    SetPen(encoder, encoder.Attribute(column, row), false);
}

void WrapInSynchronizedUpdate(FrameBytes& out, std::size_t start) {
    const std::size_t body = out.size - start;
    const std::size_t extra =
        escapes::kBeginSynchronizedUpdate.size() + escapes::kEndSynchronizedUpdate.size();
    if (body <= kSynchronizedFrameBytes || out.overflowed || kMaxFrameBytes - out.size < extra) {
        return;
    }
    std::memmove(out.bytes + start + escapes::kBeginSynchronizedUpdate.size(), out.bytes + start,
                 body);
    std::memcpy(out.bytes + start, escapes::kBeginSynchronizedUpdate.data(),
                escapes::kBeginSynchronizedUpdate.size());
    out.size += escapes::kBeginSynchronizedUpdate.size();
    out.Append(escapes::kEndSynchronizedUpdate);
}

// ANSI-BBS repaint: ED in light grey on black, so every cell is known to be a black blank.
// ANSI.SYS homes the cursor with ED, other terminals do not: its place is unknown after.
void ClearInLightGreyOnBlack(Encoder& encoder) {
    ShownTerminal& shown = encoder.shown;
    AppendAnsiBbsColours(kDefaultAttribute, encoder.out);
    encoder.out.Append(escapes::kClearScreen);
    shown.pen = kDefaultAttribute;
    shown.penKnown = true;
    for (std::size_t offset = 0; offset < shown.cells.size(); offset += kTextCellBytes) {
        shown.cells[offset] = ' ';
        shown.cells[offset + 1] = kDefaultAttribute;
    }
    shown.cellsKnown = true;
    shown.cursorKnown = false;
    shown.wrapRow = -1;
}

} // namespace

void ForgetShownTerminal(ShownTerminal& shown) {
    shown = ShownTerminal{};
}

void EncodeFrame(const TextScreen& screen, ShownTerminal& shown, const EncoderOptions& options,
                 FrameBytes& out) {
    const std::size_t start = out.size;
    EncoderOptions clamped = options;
    clamped.shownRows = Clamp(options.shownRows, 1, kTextRows);
    Encoder encoder{screen, shown, clamped, out};
    if (shown.cellRows != clamped.shownRows) shown.cellsKnown = false;
    if (!shown.cellsKnown && clamped.profile == Profile::AnsiBbs) {
        ClearInLightGreyOnBlack(encoder);
    } else if (!shown.cellsKnown) {
        // Clears what lies outside the 80x25 area too, in the terminal's own colours.
        out.Append(escapes::kResetAttributes);
        out.Append(escapes::kClearScreen);
        shown.penKnown = false;
    }
    for (int row = 0; row < clamped.shownRows; ++row) EncodeRow(encoder, row);
    shown.cellsKnown = true;
    shown.cellRows = clamped.shownRows;
    EncodeCursor(encoder);
    if (clamped.profile == Profile::Xterm && clamped.abilities.synchronizedUpdates)
        WrapInSynchronizedUpdate(out, start);
}

void AppendAttributeColours(std::uint8_t attribute, ColourTier tier, FrameBytes& out) {
    out.Append(escapes::kCsi);
    out.AppendNumber(0);
    out.AppendByte(';');
    AppendTextColour(out, AttributeForeground(attribute), ColourLayer::Foreground, tier);
    out.AppendByte(';');
    AppendTextColour(out, AttributeBackground(attribute), ColourLayer::Background, tier);
    out.AppendByte(escapes::kSgrFinal);
}

void EncodeNaiveFrame(const TextScreen& screen, ColourTier tier, FrameBytes& out) {
    EncodeNaiveFrame(screen, EncoderOptions{tier}, out);
}

void EncodeNaiveFrame(const TextScreen& screen, const EncoderOptions& options, FrameBytes& out) {
    for (int row = 0; row < kTextRows; ++row) {
        out.AppendCursorPosition(1, row + 1);
        int lastAttribute = -1;
        for (int column = 0; column < kTextColumns; ++column) {
            const auto offset = static_cast<std::size_t>(CellOffset(column, row));
            const std::uint8_t attribute = screen.cells[offset + 1];
            if (attribute != lastAttribute) {
                if (options.profile == Profile::AnsiBbs)
                    AppendAnsiBbsColours(attribute & kColourMask, out);
                else
                    AppendAttributeColours(attribute, options.colourTier, out);
            }
            lastAttribute = attribute;
            const std::uint8_t character = screen.cells[offset];
            out.Append(options.charset == Charset::Utf8
                           ? kCp437Utf8[character].View()
                           : GlyphBytes(character, options.charset, options.profile));
        }
    }
}

void EncodeTextRows(const TextScreen& screen, int rowCount, ColourTier tier, FrameBytes& out,
                    Charset charset) {
    rowCount = Clamp(rowCount, 0, kTextRows);
    for (int row = 0; row < rowCount; ++row) {
        int length = kTextColumns;
        while (length > 0 &&
               IsBlank(screen.cells[static_cast<std::size_t>(CellOffset(length - 1, row))])) {
            --length;
        }
        int lastAttribute = -1;
        for (int column = 0; column < length; ++column) {
            const auto offset = static_cast<std::size_t>(CellOffset(column, row));
            const std::uint8_t attribute = screen.cells[offset + 1] & kColourMask;
            if (attribute != lastAttribute) AppendAttributeColours(attribute, tier, out);
            lastAttribute = attribute;
            out.Append(GlyphBytes(screen.cells[offset], charset));
        }
        if (length > 0) out.Append(escapes::kResetAttributes);
        out.Append(escapes::kCrLf);
    }
}

bool EraseKeepsBackgroundFromEnvironment(const char* term, bool insideTmux) {
    if (term == nullptr || *term == 0 || std::strcmp(term, "dumb") == 0) return false;
    if (std::strncmp(term, "screen", 6) == 0 && !insideTmux) return false;
    return true;
}

bool LastRowInUse(const TextScreen& screen) {
    constexpr int kLastRow = kTextRows - 1;
    if (screen.cursorShape == CursorShape::Normal && screen.cursorRow == kTextRows) return true;
    const std::uint8_t blankBackground = screen.startAttribute & kAttributeBackgroundMask;
    for (int column = 0; column < kTextColumns; ++column) {
        const auto offset = static_cast<std::size_t>(CellOffset(column, kLastRow));
        if (!IsBlank(screen.cells[offset]) ||
            (screen.cells[offset + 1] & kAttributeBackgroundMask) != blankBackground) {
            return true;
        }
    }
    return false;
}

int RowsToShow(const TextScreen& screen, int terminalColumns, int terminalRows) {
    if (terminalColumns == 0 && terminalRows == 0) return kTextRows;
    if (terminalColumns < kTextColumns || terminalRows < kTextRows - 1) return 0;
    if (terminalRows >= kTextRows) return kTextRows;
    return LastRowInUse(screen) ? 0 : kTextRows - 1;
}

} // namespace pc
