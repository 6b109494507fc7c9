// The terminal database through the terminfo library. Kept apart: <term.h> defines macros
// named after the capabilities (columns, lines...) that clash with ordinary names.
#include "terminfo.h"

#include <cstring>
#include <term.h>
#include <unistd.h>

namespace pc {

bool TerminalPlacesCursor(const char* term) {
    if (term == nullptr || term[0] == 0) return true;
    if (std::strcmp(term, "dumb") == 0) return false; // also where the database is missing
    int found = 0;
    if (setupterm(term, STDOUT_FILENO, &found) != 0 || found != 1) return true;
    const char* cursorAddress = tigetstr("cup");
    const bool placeable =
        cursorAddress != nullptr && cursorAddress != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return placeable;
}

} // namespace pc
