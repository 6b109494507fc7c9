// What the terminal database says about the user's terminal.
#pragma once

namespace pc {

// False for TERM=dumb and every terminal whose description has no cursor addressing (cup),
// such as a printing terminal. A terminal the database does not know, or no TERM at all, is
// taken to have it: the hosts send ECMA-48 sequences that nearly every terminal knows.
bool TerminalPlacesCursor(const char* term);

} // namespace pc
