// The compiled terminfo entry of the user's terminal, found and read without the curses
// library (see terminfo.h for the layout).
#include "terminfo.h"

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

// cursor_address in term's entry in one folder; Unreadable when it has none.
Capability LookIn(const char* folder, const char* term) {
    char path[PATH_MAX];
    int descriptor = -1;
    // Both layouts take the same arguments, so one snprintf call serves them: for xterm the first
    // gives x/xterm and the second 78/xterm. The second is tried only when the first cannot be
    // opened or its path is too long.
    const char* layouts[] = {"%s/%c/%s", "%s/%02x/%s"};
    for (const char* layout : layouts) {
        const auto first = static_cast<unsigned char>(term[0]);
        if (std::snprintf(path, sizeof path, layout, folder, first, term) >= PATH_MAX) continue;
        descriptor = open(path, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) break;
    }
    if (descriptor < 0) return Capability::Unreadable;
    // Static, which keeps 32 KB off the stack but makes the lookup unfit for two threads at once.
    // The next folder's read overwrites it, so only the Capability leaves this function.
    static std::uint8_t entry[kLargestEntry];
    const ssize_t size = read(descriptor, entry, sizeof entry);
    close(descriptor);
    if (size <= 0) return Capability::Unreadable;
    return CursorAddressIn({entry, static_cast<std::size_t>(size)});
}

// $TERMINFO_DIRS: folders split at ':', an empty one standing for the default folders.
Capability LookInList(const char* list, const char* term) {
    char folder[PATH_MAX];
    // An unset variable arrives as null and skips the loop. A variable set to nothing is one empty
    // item, and so is the end of a list with a trailing ':'; both search the default folders.
    while (list != nullptr) {
        const char* end = std::strchr(list, ':');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - list) : std::strlen(list);
        Capability found = Capability::Unreadable;
        if (length == 0) {
            for (const char* standard : kDefaultFolders)
                if (found == Capability::Unreadable) found = LookIn(standard, term);
        } else if (length < sizeof folder) {
            std::memcpy(folder, list, length);
            folder[length] = 0;
            found = LookIn(folder, term);
        }
        // Absent is an answer too and ends the search; only Unreadable moves on to the next
        // folder.
        if (found != Capability::Unreadable) return found;
        list = end != nullptr ? end + 1 : nullptr;
    }
    return Capability::Unreadable;
}

// Each step runs only while the result is still Unreadable, so the first folder with a readable
// entry decides, even if a later one holds a different description of the same terminal. A damaged
// entry does not stop the search.
Capability LookUp(const char* term) {
    Capability found = Capability::Unreadable;
    if (const char* folder = std::getenv("TERMINFO"); folder != nullptr && folder[0] != 0)
        found = LookIn(folder, term);
    if (const char* home = std::getenv("HOME");
        found == Capability::Unreadable && home != nullptr) {
        char folder[PATH_MAX];
        if (std::snprintf(folder, sizeof folder, "%s/.terminfo", home) < PATH_MAX)
            found = LookIn(folder, term);
    }
    if (found == Capability::Unreadable) found = LookInList(std::getenv("TERMINFO_DIRS"), term);
    for (const char* standard : kDefaultFolders)
        if (found == Capability::Unreadable) found = LookIn(standard, term);
    return found;
}

} // namespace

Capability CursorAddressIn(std::span<const std::uint8_t> entry) {
    if (entry.size() < kHeaderBytes) return Capability::Unreadable;
    const unsigned magic = Word(entry, 0);
    const std::size_t numberBytes =
        magic == kLegacyMagic ? 2 : (magic == kWideNumbersMagic ? 4 : 0);
    if (numberBytes == 0) return Capability::Unreadable;
    const std::size_t names = Word(entry, 2);
    const std::size_t booleans = Word(entry, 4);
    const std::size_t numbers = Word(entry, 6);
    const std::size_t strings = Word(entry, 8);
    // With 20 bytes of names, 37 booleans and 16 two-byte numbers: 12 + 20 + 37 = 69, padded to
    // 70, plus 32 gives 102. String 10 then has its offset at 102 + 20 = 122, and the entry must
    // hold at least 124 bytes.
    std::size_t offsets = kHeaderBytes + names + booleans;
    offsets += offsets % 2; // the numbers start on an even byte
    offsets += numbers * numberBytes;
    // A table that stops before string 10 is valid and simply lacks the capability, hence Absent
    // rather than Unreadable. This also keeps the next read from taking bytes of the string table
    // for an offset.
    if (strings <= kCursorAddress) return Capability::Absent;
    const std::size_t at = offsets + 2 * kCursorAddress;
    if (at + 2 > entry.size()) return Capability::Unreadable;
    const unsigned offset = Word(entry, at);
    return offset == kAbsent || offset == kCancelled ? Capability::Absent : Capability::Present;
}

bool TerminalPlacesCursor(const char* term) {
    if (term == nullptr || term[0] == 0) return true;
    if (std::strcmp(term, "dumb") == 0) return false; // also where the database is missing
    // The name becomes part of a path, where a slash or a leading dot could lead out of the folder
    // being searched.
    if (std::strchr(term, '/') != nullptr || term[0] == '.') return true; // not a name to look up
    // Unreadable counts as yes; only an entry that was read and lacks the capability refuses the
    // terminal.
    return LookUp(term) != Capability::Absent;
}

} // namespace pc
