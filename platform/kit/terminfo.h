// What the terminal database says about the user's terminal: whether it can place the cursor,
// whether it has a screen of its own for full-screen programs (smcup and rmcup), whether it
// sets the cursor's style (the extended string Ss), and how many colours it has.
//
// The database is the compiled terminfo entries (term(5)), read here directly: a file per
// terminal at <folder>/<first letter>/<name> (or <folder>/<hex of the first letter>/<name>),
// the folders searched as the curses library does: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// then /etc/terminfo, /lib/terminfo and /usr/share/terminfo. An entry is a 12-byte header
// (magic, then the sizes of the names, booleans, numbers, string offsets and string table,
// little-endian 16-bit), the names, one byte per boolean, padding to an even offset, the
// numbers (2 bytes each, 4 with the 32-bit magic) and one 16-bit offset per string
// capability, -1 when it is absent; cursor_address (cup) is string 10, enter_ca_mode (smcup)
// 28, exit_ca_mode (rmcup) 40, max_colors number 13. Capabilities the standard list does
// not name (Ss) follow in the extended section, read by ExtendedStringIn (its layout is in
// terminfo.cpp).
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

// An entry that cannot be read, or no entry: the colour count is not known.
inline constexpr int kColourCountUnknown = -1;

// max_colors in one compiled entry: the count, 0 when the entry has none (a terminal without
// colours), kColourCountUnknown when the bytes are no entry.
int ColourCountIn(std::span<const std::uint8_t> entry);

// max_colors of the terminal's entry, searched as above; kColourCountUnknown when the database
// has no entry for it, or term is unset or a path.
int TerminalColourCount(const char* term);

} // namespace pc
