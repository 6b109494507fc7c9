// The pixel terminal host: the intro's 320x200 frame drawn with half-block cells in the run's
// colour tier on the controlling terminal (for SSH and machines with no display), paced by the
// virtual retrace clock; the credit goes to the user's main screen at the end.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace pc {

// nullptr and a one-line reason when standard input or output is not a terminal or its modes
// cannot be set.
std::unique_ptr<Host> OpenPixelTerminalHost(std::string& error);

} // namespace pc
