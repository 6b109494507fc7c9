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
constexpr unsigned kMaxColours = 13;
constexpr unsigned kAbsent = 0xFFFF;    // -1
constexpr unsigned kCancelled = 0xFFFE; // -2
constexpr std::size_t kLargestEntry = 32768;
constexpr const char* kDefaultFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

// The numbers' width for the entry's magic; 0 when it is no compiled entry.
std::size_t NumberBytes(std::span<const std::uint8_t> entry) {
    if (entry.size() < kHeaderBytes) return 0;
    const unsigned magic = Word(entry, 0);
    return magic == kLegacyMagic ? 2 : (magic == kWideNumbersMagic ? 4 : 0);
}

// Where the numbers start: after the header, names and booleans, on an even byte.
std::size_t NumbersStart(std::span<const std::uint8_t> entry) {
    const std::size_t start = kHeaderBytes + Word(entry, 2) + Word(entry, 4);
    return start + start % 2;
}

// term's entry in one folder; empty when it has none that reads as an entry. The bytes stay
// until the next look-up.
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
    return NumberBytes(bytes) != 0 ? bytes : std::span<const std::uint8_t>{};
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

// A name the database is asked about: not empty, not a path.
bool LookedUpName(const char* term) {
    return term != nullptr && term[0] != 0 && std::strchr(term, '/') == nullptr && term[0] != '.';
}

} // namespace

Capability CursorAddressIn(std::span<const std::uint8_t> entry) {
    const std::size_t numberBytes = NumberBytes(entry);
    if (numberBytes == 0) return Capability::Unreadable;
    const std::size_t numbers = Word(entry, 6);
    const std::size_t strings = Word(entry, 8);
    const std::size_t offsets = NumbersStart(entry) + numbers * numberBytes;
    if (strings <= kCursorAddress) return Capability::Absent;
    const std::size_t at = offsets + 2 * kCursorAddress;
    if (at + 2 > entry.size()) return Capability::Unreadable;
    const unsigned offset = Word(entry, at);
    return offset == kAbsent || offset == kCancelled ? Capability::Absent : Capability::Present;
}

bool TerminalPlacesCursor(const char* term) {
    if (term == nullptr || term[0] == 0) return true;
    if (std::strcmp(term, "dumb") == 0) return false; // also where the database is missing
    if (!LookedUpName(term)) return true;
    return CursorAddressIn(LookUp(term)) != Capability::Absent;
}

// max_colors: number 13, 16 or 32 bits wide, negative (-1 absent, -2 cancelled) for none.
int ColourCountIn(std::span<const std::uint8_t> entry) {
    const std::size_t numberBytes = NumberBytes(entry);
    if (numberBytes == 0) return kColourCountUnknown;
    if (Word(entry, 6) <= kMaxColours) return 0;
    const std::size_t at = NumbersStart(entry) + kMaxColours * numberBytes;
    if (at + numberBytes > entry.size()) return kColourCountUnknown;
    std::uint32_t value = Word(entry, at);
    if (numberBytes == 4) value |= std::uint32_t{Word(entry, at + 2)} << 16;
    const std::uint32_t signBit = numberBytes == 4 ? 0x8000'0000u : 0x8000u;
    if ((value & signBit) != 0) return 0;
    return static_cast<int>(value);
}

int TerminalColourCount(const char* term) {
    if (!LookedUpName(term)) return kColourCountUnknown;
    return ColourCountIn(LookUp(term));
}

} // namespace pc
