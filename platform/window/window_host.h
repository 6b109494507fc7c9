// The window host: the intro's 320x200 frame in a resizable SDL2 window, paced by the
// virtual retrace clock; the credit goes to the user's terminal at the end.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace pc {

// nullptr and a one-line reason when no window can be shown (no display, SDL fails, or SDL
// fell back to a driver that shows nothing).
std::unique_ptr<Host> OpenWindowHost(std::string& error);

} // namespace pc
