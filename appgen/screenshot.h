// appgen without a display: runs the generator on the headless host on a file of key bytes
// (as a terminal would send them, with pauses written as CSI = N w: N milliseconds without a
// byte, so that an ESC before one is a lone Escape) and writes the last screen as a 720x400 indexed
// PNG in the VGA text palette, drawn with our text font. The form is written as in any run; a run
// the keys leave unfinished removes its temporary file, as a hang-up would.
#pragma once

#include <string>

namespace appgen {

// Returns false and a reason when the keys cannot be read or the picture cannot be written.
bool TakeScreenshot(const std::string& picturePath, const std::string& keysPath,
                    std::string& error);

} // namespace appgen
