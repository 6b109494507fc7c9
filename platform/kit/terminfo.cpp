// The compiled terminfo entry of the user's terminal, found and read without the curses
// library (see terminfo.h for the layout).
#include "terminfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr unsigned kLegacyMagic = 0432;       // numbers of 16 bits
constexpr unsigned kWideNumbersMagic = 01036; // numbers of 32 bits
constexpr std::size_t kHeaderBytes = 12;
constexpr unsigned kCursorAddress = 10;
constexpr unsigned kMaxColours = 13;
constexpr unsigned kEnterCaMode = 28; // smcup
constexpr unsigned kExitCaMode = 40;  // rmcup
constexpr std::size_t kExtendedHeaderBytes = 10;
// The extended string that sets the cursor style (DECSCUSR), as the curses library names it.
constexpr std::string_view kSetCursorStyle = "Ss";
constexpr unsigned kAbsent = 0xFFFF;    // -1
constexpr unsigned kCancelled = 0xFFFE; // -2
// Only this many bytes of a file are read. If a longer one is cut so that the needed offset falls
// beyond the end, it counts as Unreadable.
constexpr std::size_t kLargestEntry = 32768;
constexpr const char* kDefaultFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// Low byte first: the bytes 1A 01 give 0x011A, which is octal 0432. There is no bounds check, so
// the caller must make sure that at + 1 lies inside the entry. The result is unsigned, so a stored
// -1 arrives as 0xFFFF.
unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

// Where the sections of a compiled entry lie (byte offsets into it), from its header.
struct EntryLayout {
    std::size_t numberBytes = 0; // 2 or 4; 0 when the bytes are no entry
    std::size_t strings = 0;     // string capabilities the entry has offsets for
    std::size_t offsets = 0;     // the first string offset
    std::size_t table = 0;       // the string table
    std::size_t end = 0;         // the byte after the string table
};

EntryLayout LayoutOf(std::span<const std::uint8_t> entry) {
    if (entry.size() < kHeaderBytes) return {};
    const unsigned magic = Word(entry, 0);
    EntryLayout layout;
    layout.numberBytes = magic == kLegacyMagic ? 2 : (magic == kWideNumbersMagic ? 4 : 0);
    if (layout.numberBytes == 0) return {};
    const std::size_t names = Word(entry, 2);
    const std::size_t booleans = Word(entry, 4);
    const std::size_t numbers = Word(entry, 6);
    layout.strings = Word(entry, 8);
    layout.offsets = kHeaderBytes + names + booleans;
    layout.offsets += layout.offsets % 2; // the numbers start on an even byte
    layout.offsets += numbers * layout.numberBytes;
    layout.table = layout.offsets + 2 * layout.strings;
    layout.end = layout.table + Word(entry, 10);
    return layout;
}

// A path or a dot name is not a terminal's name: never looked up.
bool NameToLookUp(const char* term) {
    return term != nullptr && term[0] != 0 && std::strchr(term, '/') == nullptr && term[0] != '.';
}

bool Present(unsigned offset) {
    return offset != kAbsent && offset != kCancelled;
}

// term's entry in one folder, read into the one entry buffer; empty when there is none or
// it is no compiled entry.
std::span<const std::uint8_t> LookIn(const char* folder, const char* term) {
    char path[PATH_MAX];
    int descriptor = -1;
    const char* layouts[] = {"%s/%c/%s", "%s/%02x/%s"};
    for (const char* layout : layouts) {
        const auto first = static_cast<unsigned char>(term[0]);
        if (std::snprintf(path, sizeof path, layout, folder, first, term) >= PATH_MAX) continue;
        descriptor = open(path, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) break;
    }
    if (descriptor < 0) return {};
    static std::uint8_t entry[kLargestEntry];
    const ssize_t size = read(descriptor, entry, sizeof entry);
    close(descriptor);
    if (size <= 0) return {};
    const std::span<const std::uint8_t> bytes{entry, static_cast<std::size_t>(size)};
    if (CursorAddressIn(bytes) == Capability::Unreadable) return {};
    return bytes;
}

// $TERMINFO_DIRS: folders split at ':', an empty one standing for the default folders.
std::span<const std::uint8_t> LookInList(const char* list, const char* term) {
    char folder[PATH_MAX];
    while (list != nullptr) {
        const char* end = std::strchr(list, ':');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - list) : std::strlen(list);
        std::span<const std::uint8_t> found;
        if (length == 0) {
            for (const char* standard : kDefaultFolders)
                if (found.empty()) found = LookIn(standard, term);
        } else if (length < sizeof folder) {
            std::memcpy(folder, list, length);
            folder[length] = 0;
            found = LookIn(folder, term);
        }
        if (!found.empty()) return found;
        list = end != nullptr ? end + 1 : nullptr;
    }
    return {};
}

std::span<const std::uint8_t> LookUp(const char* term) {
    std::span<const std::uint8_t> found;
    if (const char* folder = std::getenv("TERMINFO"); folder != nullptr && folder[0] != 0)
        found = LookIn(folder, term);
    if (const char* home = std::getenv("HOME"); found.empty() && home != nullptr) {
        char folder[PATH_MAX];
        if (std::snprintf(folder, sizeof folder, "%s/.terminfo", home) < PATH_MAX)
            found = LookIn(folder, term);
    }
    if (found.empty()) found = LookInList(std::getenv("TERMINFO_DIRS"), term);
    for (const char* standard : kDefaultFolders)
        if (found.empty()) found = LookIn(standard, term);
    return found;
}

} // namespace

Capability StandardStringIn(std::span<const std::uint8_t> entry, unsigned index) {
    const EntryLayout layout = LayoutOf(entry);
    if (layout.numberBytes == 0) return Capability::Unreadable;
    if (layout.strings <= index) return Capability::Absent;
    const std::size_t at = layout.offsets + 2 * std::size_t{index};
    if (at + 2 > entry.size()) return Capability::Unreadable;
    return Present(Word(entry, at)) ? Capability::Present : Capability::Absent;
}

Capability CursorAddressIn(std::span<const std::uint8_t> entry) {
    return StandardStringIn(entry, kCursorAddress);
}

bool TerminalPlacesCursor(const char* term) {
    if (term == nullptr || term[0] == 0) return true;
    if (std::strcmp(term, "dumb") == 0) return false; // also where the database is missing
    if (!NameToLookUp(term)) return true;
    const std::span<const std::uint8_t> entry = LookUp(term);
    return entry.empty() || CursorAddressIn(entry) != Capability::Absent;
}

namespace {

// The extended section (term(5)), after the string table and a byte that brings it to an
// even offset: five counts (booleans, numbers, strings, items of its table, bytes of its
// table), one byte per boolean, padding to an even offset, the numbers, one offset per
// string into its table, one offset per name (booleans', numbers', then strings') counted
// from the end of the last string, then the table: the strings, then the names.
struct ExtendedLayout {
    std::size_t strings = 0;       // extended strings
    std::size_t stringOffsets = 0; // their offsets
    std::size_t nameOffsets = 0;   // the offsets of the strings' names
    std::size_t table = 0;
    std::size_t tableBytes = 0;
    bool exists = false; // the entry goes on after its string table
    bool valid = false;  // and all of the section is there
};

ExtendedLayout ExtendedLayoutOf(std::span<const std::uint8_t> entry) {
    const EntryLayout base = LayoutOf(entry);
    ExtendedLayout layout;
    if (base.numberBytes == 0) return layout;
    layout.exists = base.end > entry.size(); // cut inside the standard part: unreadable
    if (layout.exists) return layout;
    const std::size_t header = base.end + base.end % 2;
    if (header >= entry.size()) return layout;
    layout.exists = true;
    if (header + kExtendedHeaderBytes > entry.size()) return layout;
    const std::size_t booleans = Word(entry, header);
    const std::size_t numbers = Word(entry, header + 2);
    layout.strings = Word(entry, header + 4);
    layout.tableBytes = Word(entry, header + 8);
    std::size_t at = header + kExtendedHeaderBytes + booleans;
    at += at % 2;
    at += numbers * base.numberBytes;
    layout.stringOffsets = at;
    layout.nameOffsets = at + 2 * layout.strings + 2 * (booleans + numbers);
    layout.table = at + 2 * (layout.strings + booleans + numbers + layout.strings);
    layout.valid = layout.table + layout.tableBytes <= entry.size();
    return layout;
}

// Length of the NUL-terminated string at `at` in the table, or -1 when it runs past it.
long StringLength(std::span<const std::uint8_t> table, std::size_t at) {
    for (std::size_t i = at; i < table.size(); ++i)
        if (table[i] == 0) return static_cast<long>(i - at);
    return -1;
}

// Where the names begin in the extended table: after the last string value.
long ExtendedNamesStart(std::span<const std::uint8_t> entry, const ExtendedLayout& layout,
                        std::span<const std::uint8_t> table) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < layout.strings; ++i) {
        const unsigned offset = Word(entry, layout.stringOffsets + 2 * i);
        if (!Present(offset)) continue;
        const long length = StringLength(table, offset);
        if (length < 0) return -1;
        end = std::max(end, offset + static_cast<std::size_t>(length) + 1);
    }
    return static_cast<long>(end);
}

} // namespace

Capability CaModeIn(std::span<const std::uint8_t> entry) {
    const Capability enter = StandardStringIn(entry, kEnterCaMode);
    const Capability exit = StandardStringIn(entry, kExitCaMode);
    if (enter == Capability::Unreadable || exit == Capability::Unreadable)
        return Capability::Unreadable;
    return enter == Capability::Present && exit == Capability::Present ? Capability::Present
                                                                       : Capability::Absent;
}

Capability ExtendedStringIn(std::span<const std::uint8_t> entry, std::string_view name) {
    const ExtendedLayout layout = ExtendedLayoutOf(entry);
    if (!layout.valid) {
        const bool readable = LayoutOf(entry).numberBytes != 0 && !layout.exists;
        return readable ? Capability::Absent : Capability::Unreadable;
    }
    const std::span<const std::uint8_t> table = entry.subspan(layout.table, layout.tableBytes);
    const long names = ExtendedNamesStart(entry, layout, table);
    if (names < 0) return Capability::Unreadable;
    for (std::size_t i = 0; i < layout.strings; ++i) {
        const std::size_t at =
            static_cast<std::size_t>(names) + Word(entry, layout.nameOffsets + 2 * i);
        const long length = StringLength(table, at);
        if (length < 0) return Capability::Unreadable;
        const std::string_view found(reinterpret_cast<const char*>(table.data() + at),
                                     static_cast<std::size_t>(length));
        if (found != name) continue;
        return Present(Word(entry, layout.stringOffsets + 2 * i)) ? Capability::Present
                                                                  : Capability::Absent;
    }
    return Capability::Absent;
}

TerminfoAbilities TerminfoAbilitiesOf(const char* term) {
    TerminfoAbilities abilities;
    if (!NameToLookUp(term)) return abilities;
    const std::span<const std::uint8_t> entry = LookUp(term);
    if (entry.empty()) return abilities;
    abilities.found = true;
    abilities.caMode = CaModeIn(entry) == Capability::Present;
    abilities.cursorStyle = ExtendedStringIn(entry, kSetCursorStyle) == Capability::Present;
    return abilities;
}

// max_colors: number 13, 16 or 32 bits wide, negative (-1 absent, -2 cancelled) for none.
int ColourCountIn(std::span<const std::uint8_t> entry) {
    const EntryLayout layout = LayoutOf(entry);
    if (layout.numberBytes == 0) return kColourCountUnknown;
    if (Word(entry, 6) <= kMaxColours) return 0;
    std::size_t numbers = kHeaderBytes + Word(entry, 2) + Word(entry, 4);
    numbers += numbers % 2;
    const std::size_t at = numbers + kMaxColours * layout.numberBytes;
    if (at + layout.numberBytes > entry.size()) return kColourCountUnknown;
    std::uint32_t value = Word(entry, at);
    if (layout.numberBytes == 4) value |= std::uint32_t{Word(entry, at + 2)} << 16;
    const std::uint32_t signBit = layout.numberBytes == 4 ? 0x8000'0000u : 0x8000u;
    if ((value & signBit) != 0) return 0;
    return static_cast<int>(value);
}

int TerminalColourCount(const char* term) {
    if (!NameToLookUp(term)) return kColourCountUnknown;
    return ColourCountIn(LookUp(term));
}

} // namespace pc
