// What the terminal database says about the user's terminal: whether it can place the cursor.
//
// The database is the compiled terminfo entries (term(5)), read here directly: a file per
// terminal at <folder>/<first letter>/<name> (or <folder>/<hex of the first letter>/<name>),
// the folders searched as the curses library does: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// then /etc/terminfo, /lib/terminfo and /usr/share/terminfo. An entry is a 12-byte header
// (magic, then the sizes of the names, booleans, numbers, string offsets and string table,
// little-endian 16-bit), the names, one byte per boolean, padding to an even offset, the
// numbers (2 bytes each, 4 with the 32-bit magic) and one 16-bit offset per string
// capability, -1 when it is absent; cursor_address (cup) is string 10.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

enum class Capability { Present, Absent, Unreadable };

// cursor_address in one compiled entry.
Capability CursorAddressIn(std::span<const std::uint8_t> entry);

// False for TERM=dumb and every terminal whose description has no cursor addressing, such
// as a printing terminal. A terminal the database does not know, or no TERM at all, is taken
// to have it: the hosts send ECMA-48 sequences that nearly every terminal knows.
bool TerminalPlacesCursor(const char* term);

} // namespace pc
