// The picture of the 80x25 colour text screen: 720x400 pixels, one byte per pixel holding the
// text colour number 0-15, in memory the caller owns.
//
// Data flow: the cells of a TextScreen (character byte, attribute byte) and its cursor, plus
// the retrace count for the cursor's blink, go in; each cell becomes 9x16 pixels of the text
// font in its foreground and background colours. Nothing is allocated, read or written
// besides the picture, so a test can render without a display and a host can turn the colour
// numbers into its own pixels.
#pragma once

#include <cstdint>
#include <span>

#include "platform/kit/text_font.h"
#include "platform/pc.h"

namespace pc {

inline constexpr int kTextPictureWidth = kTextColumns * kTextCellWidth; // 720
inline constexpr int kTextPictureHeight = kTextRows * kTextCellHeight;  // 400
inline constexpr int kTextPictureBytes = kTextPictureWidth * kTextPictureHeight;

// The mode 3 cursor: glyph rows 13-14 of its cell in the cell's foreground colour, all nine
// columns, on for 16 retraces and off for 16.
inline constexpr int kCursorFirstRow = 13;
inline constexpr int kCursorLastRow = 14;
inline constexpr std::uint64_t kCursorBlinkRetraces = 16;

using TextPicture = std::span<std::uint8_t, kTextPictureBytes>;

// The blink clock every host shows the cursor by: whether the blink is in its on half at this
// retrace count, and the retrace count after this one at which it next turns on or off (a
// host that waits for a key sleeps until then).
constexpr bool CursorBlinkOn(std::uint64_t retraceCount) {
    return (retraceCount / kCursorBlinkRetraces) % 2 == 0;
}
constexpr std::uint64_t NextCursorBlinkEdge(std::uint64_t retraceCount) {
    return (retraceCount / kCursorBlinkRetraces + 1) * kCursorBlinkRetraces;
}

// Whether the cursor shows at this retrace count: shape Normal, a cell on the screen, and the
// on half of the blink (CursorBlinkOn).
bool TextCursorShown(const TextScreen& screen, std::uint64_t retraceCount);

// The whole screen.
void RenderTextScreen(const TextScreen& screen, std::uint64_t retraceCount, TextPicture picture);

// One cell, 0-based column and row, with the cursor if it is there and shown. For hosts that
// redraw only the cells that changed (and the cursor's cell when the blink turns). A cell off
// the screen draws nothing.
void RenderTextCell(const TextScreen& screen, int column, int row, std::uint64_t retraceCount,
                    TextPicture picture);

} // namespace pc
