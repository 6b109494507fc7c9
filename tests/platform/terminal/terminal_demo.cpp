// terminal_demo: the demo page through TerminalHost. Printable keys go into the field,
// Backspace (8) takes one back, Left/Right move in it; F2 empties row 25, F3 fills it again;
// every key is shown on the key row. Escape ends the run: screen cleared, two banner lines,
// exit status 1.
#include <cstdio>
#include <string>

#include "demo_page.h"
#include "platform/terminal/terminal_host.h"

namespace {

constexpr int kF2ScanCode = 60;
constexpr int kF3ScanCode = 61;

pc::Machine machine;
pc::TerminalHost host;

void EditField(int character, int scanCode) {
    pc::TextScreen& screen = machine.text;
    const int first = pc::demo::kFieldColumn;
    const int last = first + pc::demo::kFieldLength - 1;
    if (character == 8 && screen.cursorColumn > first) {
        pc::WriteText("\b \b");
    } else if (character >= 32 && character < 127 && screen.cursorColumn <= last) {
        const char text[1] = {static_cast<char>(character)};
        pc::WriteText({text, 1});
    } else if (character == 0 && scanCode == 75 && screen.cursorColumn > first) {
        pc::MoveCursor(screen.cursorColumn - 1, screen.cursorRow);
    } else if (character == 0 && scanCode == 77 && screen.cursorColumn < last) {
        pc::MoveCursor(screen.cursorColumn + 1, screen.cursorRow);
    } else if (character == 0 && (scanCode == kF2ScanCode || scanCode == kF3ScanCode)) {
        pc::demo::SetLastRow(scanCode == kF3ScanCode);
    }
}

} // namespace

int main() {
    std::string error;
    if (!host.Open(error)) {
        std::fprintf(stderr, "terminal_demo: %s\n", error.c_str());
        return 2;
    }
    pc::MachineBinding binding(machine, host);
    pc::demo::DrawPage();
    for (;;) {
        const int character = pc::ReadKeyCode();
        const int scanCode = character == 0 ? pc::ReadKeyCode() : 0;
        if (character == 27) break;
        EditField(character, scanCode);
        pc::demo::ShowKey(character, scanCode);
    }
    pc::SetTextBackground(0);
    pc::SetTextColour(7);
    pc::ClearTextScreen();
    pc::SetTextColour(14);
    pc::WriteText("Terminal demo ended.");
    pc::WriteLineEnd();
    pc::SetTextColour(7);
    pc::WriteText("Second banner line");
    pc::WriteLineEnd();
    pc::EndProcess(1);
}
