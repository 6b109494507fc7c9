// The pixel terminal host: the intro's 320x200 frame drawn with half-block cells in the run's
// colour tier on the controlling terminal (for SSH and machines with no display), paced by the
// virtual retrace clock; the credit goes to the user's main screen at the end. What goes out
// follows the terminal's abilities (terminal_abilities.h): the alternate screen with smcup,
// the cursor's style restored with cursor shapes, synchronized frames from the terminal's
// answer to the DECRQM query that ends the first frame.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace pc {

// nullptr and a one-line reason when standard input or output is not a terminal or its modes
// cannot be set.
std::unique_ptr<Host> OpenPixelTerminalHost(std::string& error);

} // namespace pc
