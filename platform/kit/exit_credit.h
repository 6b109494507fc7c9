// What a host with a display of its own (window, pixel terminal) leaves on the user's
// terminal when the program ends: the top text row, in its colours.
//
// The row's cells (CP437 character, attribute) become UTF-8 text with SGR colour changes only
// where the attribute changes; trailing blanks are dropped; the line ends with an SGR reset
// and CR LF, so the shell prompt starts on the next line in the user's own colours.
// Colours are the VGA text palette as 24-bit SGR when the terminal says it takes them
// (COLORTERM truecolor or 24bit), else the 16 ANSI colours: ANSI orders red, green, blue as
// bits 0, 1, 2 where the PC has blue, green, red, so bits 0 and 2 swap. Background 0 is
// written as the terminal's default background.
#pragma once

#include <string>

#include "platform/pc.h"

namespace pc {

enum class ColourDepth { Ansi16, TrueColour };

// From the COLORTERM variable.
ColourDepth TerminalColourDepth();

// The encoded row (0-based) of the text screen, appended to out.
void EncodeTextRow(const TextScreen& text, int row, ColourDepth depth, std::string& out);

// The top row to stdout, in one write.
void PrintCreditLine(const TextScreen& text);

} // namespace pc
