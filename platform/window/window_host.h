// The window host: the machine's display in a resizable SDL2 window (the intro's 320x200
// frame, or the 80x25 text screen), paced by the virtual retrace clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace pc {

// What closing the window means to the program.
enum class WindowClose {
    TypeEscape, // the Escape key, which ends the intro
    HangUp,     // the run ends as when its line drops: open forms abandoned,
                // kWindowClosedStatus
};

// What the window leaves when the program ends. The rows go to the terminal on standard
// output, as the terminal host leaves them, and the window closes; with no terminal there
// (started from a desktop) the window shows the text screen until a key or a close.
enum class WindowEnd {
    LeaveCredit,      // the top text row (the intro's credit)
    LeaveClosingRows, // the rows above the cursor (appgen's banner and "Saved as" line)
};

// The defaults are the intro's window.
struct WindowOptions {
    std::string_view title = "Tavik: adintro";
    bool fullScreen = false;
    WindowClose close = WindowClose::TypeEscape;
    WindowEnd end = WindowEnd::LeaveCredit;
    bool generatorIcon = false; // the generator's emblem instead of the intro's initial
};

// nullptr and a one-line reason when no window can be shown (no display, SDL fails, or SDL
// fell back to a driver that shows nothing).
std::unique_ptr<Host> OpenWindowHost(std::string& error, const WindowOptions& options = {});

} // namespace pc
