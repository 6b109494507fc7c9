// The PC text console: 80x25 colour text, cursor, keyboard, one output file, process exit.
// Every operation works on the machine bound by a MachineBinding and waits through its host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host.h"
#include "pc.h"

namespace pc {

// A stored run of whole text rows, copied verbatim onto the screen.
struct ScreenBlock {
    const std::uint8_t* cells = nullptr; // rowCount * 160 bytes, character then attribute
    int rowCount = 0;
};

void SetTextMode();
void ClearTextScreen();
void SetTextColour(int colour);       // 0-15, foreground
void SetTextBackground(int colour);   // 0-7
void MoveCursor(int column, int row); // 1-based; off-screen positions are ignored
void SetCursorShape(CursorShape shape);
void WriteText(std::string_view bytes);
void WriteLineEnd(); // CR LF
void PlaceScreenBlock(const ScreenBlock& block, int firstRow);
std::uint8_t ReadKeyCode();
bool KeyWaiting();
[[noreturn]] void EndProcess(int status);

} // namespace pc

namespace pc {
// The attribute that was under the cursor when the program started (blink bit cleared).
std::uint8_t StartAttribute();
} // namespace pc
