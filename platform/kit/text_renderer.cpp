// Cells to pixels: per glyph row the font's 9-pixel row picks foreground or background; the
// cursor rows of the cursor's cell are all foreground while the blink is on.
#include "platform/kit/text_renderer.h"

#include <cstddef>

namespace pc {

namespace {

// Nine set bits, 0x1FF: every column of a cursor row takes the foreground, whatever the glyph
// holds there.
constexpr std::uint16_t kCursorPixels = (1u << kTextCellWidth) - 1;

void DrawCell(const TextScreen& screen, int column, int row, bool cursorHere, TextPicture picture) {
    const std::size_t cell = static_cast<std::size_t>(CellOffset(column, row));
    const std::uint8_t character = screen.cells[cell];
    const std::uint8_t attribute = screen.cells[cell + 1];
    const std::uint8_t foreground = AttributeForeground(attribute);
    const std::uint8_t background = AttributeBackground(attribute);
    std::uint8_t* line = picture.data() +
                         static_cast<std::ptrdiff_t>(row) * kTextCellHeight * kTextPictureWidth +
                         static_cast<std::ptrdiff_t>(column) * kTextCellWidth;
    for (int glyphRow = 0; glyphRow < kTextCellHeight; ++glyphRow, line += kTextPictureWidth) {
        const bool cursorRow =
            cursorHere && glyphRow >= kCursorFirstRow && glyphRow <= kCursorLastRow;
        const std::uint16_t bits = cursorRow ? kCursorPixels : TextGlyphRow(character, glyphRow);
        for (int x = 0; x < kTextCellWidth; ++x)
            line[x] = (bits >> (kTextCellWidth - 1 - x)) & 1u ? foreground : background;
    }
}

// The screen's cursor counts from 1 and cells count from 0, so a cursor at 1, 1 is in cell 0, 0.
bool CursorAt(const TextScreen& screen, int column, int row) {
    return screen.cursorColumn == column + 1 && screen.cursorRow == row + 1;
}

} // namespace

bool TextCursorShown(const TextScreen& screen, std::uint64_t retraceCount) {
    return screen.cursorShape == CursorShape::Normal && screen.cursorColumn >= 1 &&
           screen.cursorColumn <= kTextColumns && screen.cursorRow >= 1 &&
           screen.cursorRow <= kTextRows && CursorBlinkOn(retraceCount);
}

void RenderTextScreen(const TextScreen& screen, std::uint64_t retraceCount, TextPicture picture) {
    // Worked out once, as the blink and the range check are the same for the whole picture; only
    // the position is compared per cell.
    const bool cursorShown = TextCursorShown(screen, retraceCount);
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column)
            DrawCell(screen, column, row, cursorShown && CursorAt(screen, column, row), picture);
}

void RenderTextCell(const TextScreen& screen, int column, int row, std::uint64_t retraceCount,
                    TextPicture picture) {
    // Must come before DrawCell, which would index the cells and the picture with these values
    // unchecked.
    if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return;
    const bool cursorHere = TextCursorShown(screen, retraceCount) && CursorAt(screen, column, row);
    DrawCell(screen, column, row, cursorHere, picture);
}

} // namespace pc
