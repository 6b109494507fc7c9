// The page the terminal demo shows, drawn with the text console operations on the bound
// machine: the tests draw the same page on a headless machine to know what to expect.
//
// Row 1 title; rows 3-6 all 256 character bytes, 64 a row from column 9; rows 8-15 the 16
// foregrounds on each of the 8 backgrounds; row 18 the typing field at column 10; row 20
// the last key as "Key: ccc sss". The page is blue to the last row, so row 25 is in use
// until SetLastRow empties it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/text_console.h"

namespace pc::demo {

inline constexpr int kFieldColumn = 10;
inline constexpr int kFieldRow = 18;
inline constexpr int kFieldLength = 30;
inline constexpr int kKeyRow = 20;

inline void DrawPage() {
    SetTextMode();
    SetTextBackground(1);
    SetTextColour(15);
    ClearTextScreen();
    SetTextColour(14);
    MoveCursor(30, 1);
    WriteText("Terminal host demo");
    SetTextColour(11);
    for (int byte = 0; byte < 256; ++byte) {
        const char character[1] = {static_cast<char>(byte)};
        MoveCursor(9 + byte % 64, 3 + byte / 64);
        // CR, LF and BS move the cursor in WriteText: place those bytes directly.
        if (byte == 8 || byte == 10 || byte == 13) {
            TextScreen& screen = CurrentMachine().text;
            const auto offset = static_cast<std::size_t>(CellOffset(8 + byte % 64, 2 + byte / 64));
            screen.cells[offset] = static_cast<std::uint8_t>(byte);
            screen.cells[offset + 1] = screen.attribute;
        } else {
            WriteText({character, 1});
        }
    }
    for (int background = 0; background < 8; ++background) {
        MoveCursor(9, 8 + background);
        SetTextBackground(background);
        for (int foreground = 0; foreground < 16; ++foreground) {
            SetTextColour(foreground);
            const char cell[2] = {static_cast<char>('A' + foreground), '#'};
            WriteText({cell, 2});
        }
    }
    SetTextBackground(1);
    SetTextColour(15);
    MoveCursor(3, kFieldRow);
    WriteText("Name:");
    SetTextBackground(7);
    SetTextColour(0);
    MoveCursor(kFieldColumn, kFieldRow);
    for (int i = 0; i < kFieldLength; ++i) WriteText(" ");
    MoveCursor(kFieldColumn, kFieldRow);
}

inline constexpr std::string_view kLastRowText = "Row 25 in use";

// Row 25 as blanks in the start colours (empty: a 24-row terminal shows the page), or on the
// page's blue with a line of text.
inline void SetLastRow(bool inUse) {
    TextScreen& screen = CurrentMachine().text;
    const std::uint8_t attribute = inUse ? 0x1E : StartAttribute();
    for (int column = 0; column < kTextColumns; ++column) {
        const auto offset = static_cast<std::size_t>(CellOffset(column, kTextRows - 1));
        const std::size_t textIndex = static_cast<std::size_t>(column - 2);
        const bool text = inUse && column >= 2 && textIndex < kLastRowText.size();
        screen.cells[offset] = text ? static_cast<std::uint8_t>(kLastRowText[textIndex]) : ' ';
        screen.cells[offset + 1] = attribute;
    }
}

inline void ShowKey(int character, int scanCode) {
    TextScreen& screen = CurrentMachine().text;
    const int column = screen.cursorColumn;
    const int row = screen.cursorRow;
    const std::uint8_t attribute = screen.attribute;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "Key: %3d %3d", character, scanCode);
    SetTextBackground(1);
    SetTextColour(15);
    MoveCursor(3, kKeyRow);
    WriteText({text, static_cast<std::size_t>(length)});
    screen.attribute = attribute;
    MoveCursor(column, row);
}

} // namespace pc::demo
