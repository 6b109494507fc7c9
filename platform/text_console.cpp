// Text console operations on the bound machine. Screen output goes to the cells only; the
// host shows them when the program next waits.
#include "text_console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "keys.h"

namespace pc {

namespace {

inline constexpr std::uint8_t kBlank = ascii::kSpace;

TextScreen& Screen() {
    return CurrentMachine().text;
}

// Positions are 1-based, and one off the screen writes nothing. WriteText relies on this for text
// that runs past the right edge.
void PutCell(TextScreen& screen, int column, int row, std::uint8_t character) {
    if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    const auto offset = static_cast<std::size_t>(CellOffset(column - 1, row - 1));
    screen.cells[offset] = character;
    screen.cells[offset + 1] = screen.attribute;
}

} // namespace

// Leaves the cells as they are; SetVideoMode clears them afterwards.
void SetTextMode() {
    TextScreen& screen = Screen();
    screen.attribute = screen.startAttribute;
    screen.cursorShape = CursorShape::Normal;
}

void ClearTextScreen() {
    TextScreen& screen = Screen();
    for (std::size_t i = 0; i < screen.cells.size(); i += 2) {
        screen.cells[i] = kBlank;
        screen.cells[i + 1] = screen.attribute;
    }
    screen.cursorColumn = 1;
    screen.cursorRow = 1;
}

void SetTextColour(int colour) {
    TextScreen& screen = Screen();
    screen.attribute = MakeAttribute(colour, AttributeBackground(screen.attribute));
}

void SetTextBackground(int colour) {
    TextScreen& screen = Screen();
    screen.attribute = MakeAttribute(AttributeForeground(screen.attribute), colour);
}

void MoveCursor(int column, int row) {
    if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    Screen().cursorColumn = column;
    Screen().cursorRow = row;
}

void SetCursorShape(CursorShape shape) {
    Screen().cursorShape = shape;
}

void WriteText(std::string_view bytes) {
    TextScreen& screen = Screen();
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == ascii::kCarriageReturn) {
            screen.cursorColumn = 1;
        } else if (byte == ascii::kLineFeed) {
            // The column stays, and on the bottom row the cursor stays too: the screen never
            // scrolls.
            screen.cursorRow = std::min(kTextRows, screen.cursorRow + 1);
        } else if (byte == ascii::kBackspace) {
            // Only moves the cursor; the character there is not erased.
            screen.cursorColumn = std::max(1, screen.cursorColumn - 1);
        } else {
            PutCell(screen, screen.cursorColumn, screen.cursorRow, static_cast<std::uint8_t>(byte));
            // Text does not wrap. After column 80 the cursor goes on to 81 and beyond, where
            // PutCell drops characters until a carriage return or MoveCursor brings it back.
            ++screen.cursorColumn;
        }
    }
}

void WriteLineEnd() {
    WriteText("\r\n");
}

void PlaceScreenBlock(const ScreenBlock& block, int firstRow) {
    // firstRow is 0-based, unlike the rows of MoveCursor. Rows that would fall below the screen
    // are cut: 25 rows placed at 20 copy only 5. The cursor and current attribute do not change.
    const int rows = std::min(block.rowCount, kTextRows - firstRow);
    if (rows <= 0 || firstRow < 0) return;
    std::memcpy(Screen().cells.data() + firstRow * kTextRowBytes, block.cells,
                static_cast<std::size_t>(rows * kTextRowBytes));
}

// A held scan code comes first; an extended keystroke gives 0 now and its scan code next;
// an empty keystroke (what Ctrl-Break leaves) gives 3.
std::uint8_t ReadKeyCode() {
    Machine& machine = CurrentMachine();
    KeyboardBuffer& keyboard = machine.keyboard;
    if (keyboard.scanCodeHeld) {
        keyboard.scanCodeHeld = false;
        return keyboard.heldScanCode;
    }
    // The pop is tried again after each wait, so a host that returns without a keystroke only
    // causes another wait.
    Keystroke keystroke;
    while (!PopKeystroke(machine, keystroke)) CurrentHost().WaitForKeystroke(machine);
    if (keystroke.character != key::kExtended) return keystroke.character;
    if (keystroke.scanCode == 0) return key::kCtrlBreak;
    // The Up arrow, scan code 72, gives 0 here and 72 on the next call, which takes it from the
    // hold without touching the buffer.
    keyboard.scanCodeHeld = true;
    keyboard.heldScanCode = keystroke.scanCode;
    return 0;
}

bool KeyWaiting() {
    Machine& machine = CurrentMachine();
    // The second half of an extended key is no longer in the buffer, so it has to be checked
    // separately, and it needs no poll.
    if (machine.keyboard.scanCodeHeld) return true;
    CurrentHost().PollKeyboard(machine);
    return KeystrokeWaiting(machine);
}

void EndProcess(int status) {
    CurrentHost().EndProcess(CurrentMachine(), status);
    std::abort(); // hosts never return from EndProcess
}

} // namespace pc

namespace pc {
std::uint8_t StartAttribute() {
    return CurrentMachine().text.startAttribute;
}
} // namespace pc
