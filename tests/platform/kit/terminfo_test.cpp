// Reading cursor_address and max_colors out of compiled terminfo entries: entries built here
// byte by byte in both number widths, cut short and with a wrong magic, and the system's own
// where it has them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/terminfo.h"

namespace pc {
namespace {

// A compiled entry: names "t|test", `booleans` booleans, the numbers (two of 0x5050... when
// none are given), `strings` string offsets (cup, string 10, at offset cupOffset; the others
// absent), a one-byte string table.
std::vector<std::uint8_t> Entry(unsigned magic, int booleans, int strings, unsigned cupOffset,
                                const std::vector<std::uint32_t>& numbers = {}) {
    const std::string names = "t|test";
    const int numberBytes = magic == 01036 ? 4 : 2;
    std::vector<std::uint8_t> bytes;
    auto word = [&](unsigned value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    for (const unsigned value :
         {magic, static_cast<unsigned>(names.size() + 1), static_cast<unsigned>(booleans),
          numbers.empty() ? 2u : static_cast<unsigned>(numbers.size()),
          static_cast<unsigned>(strings), 1u})
        word(value);
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), static_cast<std::size_t>(booleans), 1);
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    if (numbers.empty()) bytes.insert(bytes.end(), static_cast<std::size_t>(2 * numberBytes), 0x50);
    for (const std::uint32_t number : numbers)
        for (int i = 0; i < numberBytes; ++i)
            bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    for (int string = 0; string < strings; ++string) word(string == 10 ? cupOffset : 0xFFFF);
    bytes.push_back(0);
    return bytes;
}

// One entry and what a reader should make of it.
template <typename Value>
struct EntryCase {
    const char* name;
    std::vector<std::uint8_t> entry;
    Value expected;
};

TEST(Terminfo, CursorAddressInCompiledEntries) {
    using Case = EntryCase<Capability>;
    const std::vector<std::uint8_t> full = Entry(0432, 3, 20, 0);
    const Case cases[] = {
        {"16-bit numbers, cup present", full, Capability::Present},
        {"even booleans: no padding", Entry(0432, 2, 20, 0), Capability::Present},
        {"32-bit numbers", Entry(01036, 3, 20, 0), Capability::Present},
        {"cup absent (-1)", Entry(0432, 3, 20, 0xFFFF), Capability::Absent},
        {"cup cancelled (-2)", Entry(01036, 3, 20, 0xFFFE), Capability::Absent},
        {"fewer than 11 strings", Entry(0432, 3, 10, 0), Capability::Absent},
        {"cut before cup", {full.begin(), full.begin() + 40}, Capability::Unreadable},
        {"not an entry", std::vector<std::uint8_t>(64, 0x41), Capability::Unreadable},
        {"shorter than a header", {0x1A, 0x01}, Capability::Unreadable},
    };
    for (const Case& c : cases) EXPECT_EQ(CursorAddressIn(c.entry), c.expected) << c.name;
}

// Numbers 0-12 of 1 each and max_colors (13) as given.
std::vector<std::uint32_t> Numbers(std::uint32_t maxColours, int count = 14) {
    std::vector<std::uint32_t> numbers(static_cast<std::size_t>(count), 1);
    if (count > 13) numbers[13] = maxColours;
    return numbers;
}

TEST(Terminfo, ColourCountInCompiledEntries) {
    using Case = EntryCase<int>;
    const std::vector<std::uint8_t> eight = Entry(0432, 3, 20, 0, Numbers(8));
    const Case cases[] = {
        {"16-bit numbers, 8 colours", eight, 8},
        {"even booleans: no padding", Entry(0432, 2, 20, 0, Numbers(256)), 256},
        {"32-bit numbers, direct colour", Entry(01036, 3, 20, 0, Numbers(0x1000000)), 0x1000000},
        {"absent (-1), 16-bit", Entry(0432, 3, 20, 0, Numbers(0xFFFF)), 0},
        {"cancelled (-2), 16-bit", Entry(0432, 3, 20, 0, Numbers(0xFFFE)), 0},
        {"absent (-1), 32-bit", Entry(01036, 3, 20, 0, Numbers(0xFFFF'FFFF)), 0},
        {"32-bit numbers, 16 colours", Entry(01036, 2, 20, 0, Numbers(16)), 16},
        {"fewer than 14 numbers", Entry(0432, 3, 20, 0, Numbers(8, 13)), 0},
        {"cut inside the numbers", {eight.begin(), eight.begin() + 40}, kColourCountUnknown},
        {"not an entry", std::vector<std::uint8_t>(64, 0x41), kColourCountUnknown},
        {"shorter than a header", {0x1A, 0x01}, kColourCountUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourCountIn(c.entry), c.expected) << c.name;
    // cup stays where it was with the longer numbers section.
    EXPECT_EQ(CursorAddressIn(eight), Capability::Present);
}

TEST(Terminfo, SystemEntriesAndTheNamesNeverLookedUp) {
    struct Case {
        const char* path;
        Capability expected;
    };
    int found = 0;
    for (const Case& c : {Case{"/lib/terminfo/d/dumb", Capability::Absent},
                          Case{"/lib/terminfo/x/xterm", Capability::Present},
                          Case{"/lib/terminfo/v/vt100", Capability::Present}}) {
        std::ifstream in(c.path, std::ios::binary);
        if (!in) continue;
        ++found;
        const std::vector<std::uint8_t> entry{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(CursorAddressIn(entry), c.expected) << c.path;
    }
    EXPECT_FALSE(TerminalPlacesCursor("dumb"));
    EXPECT_TRUE(TerminalPlacesCursor(nullptr));
    EXPECT_TRUE(TerminalPlacesCursor(""));
    EXPECT_TRUE(TerminalPlacesCursor("no-such-terminal-here"));
    EXPECT_TRUE(TerminalPlacesCursor("../../d/dumb")) << "a path is no terminal name";
    EXPECT_EQ(TerminalColourCount("no-such-terminal-here"), kColourCountUnknown);
    EXPECT_EQ(TerminalColourCount("../../l/linux"), kColourCountUnknown);
    EXPECT_EQ(TerminalColourCount(nullptr), kColourCountUnknown);
    if (std::ifstream("/lib/terminfo/l/linux")) {
        EXPECT_EQ(TerminalColourCount("linux"), 8);
    }
    if (found == 0) GTEST_SKIP() << "no terminfo entries in /lib/terminfo";
}

// A compiled entry with the given standard string offsets (0xFFFF absent) over a 16-byte
// table, then, when extendedStrings is not empty, an extended section: one boolean "AX", no
// numbers, the strings named "Se" and "Ss" with these offsets into its table ("\E[2 q" at 0,
// "\E[%p1%d q" at 6), the names after them. cutAt > 0 cuts the whole at that size.
std::vector<std::uint8_t> EntryWith(unsigned magic, const std::vector<unsigned>& standard,
                                    const std::vector<unsigned>& extendedStrings,
                                    std::size_t cutAt = 0) {
    std::vector<std::uint8_t> bytes;
    auto word = [&](unsigned value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto text = [&](std::string_view part) { bytes.insert(bytes.end(), part.begin(), part.end()); };
    for (const unsigned value : {magic, 7u, 1u, 0u, static_cast<unsigned>(standard.size()), 15u})
        word(value);
    text(std::string_view("x|test\0", 7));
    bytes.push_back(1); // one boolean; 12 + 7 + 1 is even
    for (const unsigned offset : standard) word(offset);
    text(std::string_view("\x1b[?1049h\0\x1b[H\0\0\0", 15)); // odd: one byte of padding
    if (!extendedStrings.empty()) {
        bytes.push_back(0);
        const std::string_view values("\x1b[2 q\0\x1b[%p1%d q\0", 16);
        const std::string_view names("AX\0Se\0Ss\0", 9);
        for (const unsigned value :
             {1u, 0u, 2u, 5u, static_cast<unsigned>(values.size() + names.size())})
            word(value);
        bytes.push_back(1);
        bytes.push_back(0); // to an even offset
        for (const unsigned offset : extendedStrings) word(offset);
        for (const unsigned offset : {0u, 3u, 6u}) word(offset);
        text(values);
        text(names);
    }
    if (cutAt > 0) bytes.resize(cutAt);
    return bytes;
}

TEST(Terminfo, CaModeAndTheExtendedCursorStyleInCompiledEntries) {
    std::vector<unsigned> both(41, 0xFFFF);
    both[28] = 0;
    both[40] = 9;
    std::vector<unsigned> enterOnly = both;
    enterOnly[40] = 0xFFFE;
    const std::vector<unsigned> shortList(20, 0xFFFF);
    const std::vector<std::uint8_t> full = EntryWith(0432, both, {0, 6});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> entry;
        Capability caMode;
        Capability cursorStyle;
    };
    const Case cases[] = {
        {"both, Ss and Se", full, Capability::Present, Capability::Present},
        {"32-bit numbers", EntryWith(01036, both, {0, 6}), Capability::Present,
         Capability::Present},
        {"Ss absent (-1)", EntryWith(0432, both, {0, 0xFFFF}), Capability::Present,
         Capability::Absent},
        {"Ss cancelled (-2)", EntryWith(0432, both, {0, 0xFFFE}), Capability::Present,
         Capability::Absent},
        {"Se absent: the names still found", EntryWith(0432, both, {0xFFFF, 6}),
         Capability::Present, Capability::Present},
        {"rmcup cancelled", EntryWith(0432, enterOnly, {0, 6}), Capability::Absent,
         Capability::Present},
        {"no extended section", EntryWith(0432, both, {}), Capability::Present, Capability::Absent},
        {"fewer than 29 strings", EntryWith(0432, shortList, {}), Capability::Absent,
         Capability::Absent},
        {"cut in the extended table", EntryWith(0432, both, {0, 6}, full.size() - 4),
         Capability::Present, Capability::Unreadable},
        {"cut in the extended header", EntryWith(0432, both, {0, 6}, full.size() - 40),
         Capability::Present, Capability::Unreadable},
        {"not an entry", std::vector<std::uint8_t>(64, 0x41), Capability::Unreadable,
         Capability::Unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaModeIn(c.entry), c.caMode) << c.name;
        EXPECT_EQ(ExtendedStringIn(c.entry, "Ss"), c.cursorStyle) << c.name;
        EXPECT_EQ(ExtendedStringIn(c.entry, "XM"), c.cursorStyle == Capability::Unreadable
                                                       ? Capability::Unreadable
                                                       : Capability::Absent)
            << c.name;
    }
}

// The machine's own database (ncurses-base), as the terminal host reads it.
TEST(Terminfo, AbilitiesOfTheSystemsTerminals) {
    struct Case {
        const char* term;
        bool caMode;
        bool cursorStyle;
    };
    const Case cases[] = {
        {"xterm", true, true},   {"xterm-256color", true, true},   {"tmux-256color", true, true},
        {"screen", true, false}, {"screen-256color", true, false}, {"linux", false, false},
        {"vt100", false, false}, {"vt220", false, false},          {"ansi", false, false},
    };
    int found = 0;
    for (const Case& c : cases) {
        const TerminfoAbilities abilities = TerminfoAbilitiesOf(c.term);
        if (!abilities.found) continue;
        ++found;
        EXPECT_EQ(abilities.caMode, c.caMode) << c.term;
        EXPECT_EQ(abilities.cursorStyle, c.cursorStyle) << c.term;
    }
    EXPECT_FALSE(TerminfoAbilitiesOf("no-such-terminal-here").found);
    EXPECT_FALSE(TerminfoAbilitiesOf("../../x/xterm").found) << "a path is no terminal name";
    EXPECT_FALSE(TerminfoAbilitiesOf(nullptr).found);
    if (found < static_cast<int>(std::size(cases)))
        GTEST_SKIP() << "only " << found << " of " << std::size(cases)
                     << " entries in the terminal database (ncurses-base)";
}

} // namespace
} // namespace pc
