// What the terminal database says about the user's terminal: whether it can place the cursor,
// whether it has a screen of its own for full-screen programs (smcup and rmcup), whether it
// sets the cursor's style (the extended string Ss).
//
// The database is the compiled terminfo entries (term(5)), read here directly: a file per
// terminal at <folder>/<first letter>/<name> (or <folder>/<hex of the first letter>/<name>),
// the folders searched as the curses library does: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// then /etc/terminfo, /lib/terminfo and /usr/share/terminfo. An entry is a 12-byte header
// (magic, then the sizes of the names, booleans, numbers, string offsets and string table,
// little-endian 16-bit), the names, one byte per boolean, padding to an even offset, the
// numbers (2 bytes each, 4 with the 32-bit magic) and one 16-bit offset per string
// capability, -1 when it is absent; cursor_address (cup) is string 10, enter_ca_mode (smcup)
// 28, exit_ca_mode (rmcup) 40. Capabilities the standard list does not name (Ss) follow in
// the extended section, read by ExtendedStringIn (its layout is in terminfo.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

enum class Capability { Present, Absent, Unreadable };

// String capability number `index` of the standard list in one compiled entry.
Capability StandardStringIn(std::span<const std::uint8_t> entry, unsigned index);

// cursor_address in one compiled entry.
Capability CursorAddressIn(std::span<const std::uint8_t> entry);

// enter_ca_mode and exit_ca_mode, both: Present only when the entry has the two.
Capability CaModeIn(std::span<const std::uint8_t> entry);

// The extended string capability of this name in one compiled entry.
Capability ExtendedStringIn(std::span<const std::uint8_t> entry, std::string_view name);

// What the database says of one terminal. found is false when it has no entry for the name
// (or the name is none to look up: empty, a path); the rest is then false too.
struct TerminfoAbilities {
    bool found = false;
    bool caMode = false;      // smcup and rmcup
    bool cursorStyle = false; // Ss
};
TerminfoAbilities TerminfoAbilitiesOf(const char* term);

// False for TERM=dumb and every terminal whose description has no cursor addressing, such
// as a printing terminal. A terminal the database does not know, or no TERM at all, is taken
// to have it: the hosts send ECMA-48 sequences that nearly every terminal knows.
bool TerminalPlacesCursor(const char* term);

} // namespace pc
