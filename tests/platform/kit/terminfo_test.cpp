// Reading cursor_address out of compiled terminfo entries: entries built here byte by byte in
// both number widths, cut short and with a wrong magic, and the system's own where it has
// them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/terminfo.h"

namespace pc {
namespace {

// A compiled entry: names "t|test", `booleans` booleans, 2 numbers, `strings` string offsets
// (cup, string 10, at offset cupOffset; the others absent), a one-byte string table.
std::vector<std::uint8_t> Entry(unsigned magic, int booleans, int strings, unsigned cupOffset) {
    const std::string names = "t|test";
    // The octal magic picks the number width: 01036 means 4-byte numbers, 0432 the older 2-byte
    // ones. String offsets stay 2 bytes in both.
    const int numberBytes = magic == 01036 ? 4 : 2;
    std::vector<std::uint8_t> bytes;
    // Low byte first, whatever the host's byte order: 0432 is 0x011A and goes out as 0x1A, 0x01.
    auto word = [&](unsigned value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    // The six header words, 12 bytes; the name length counts the NUL pushed after the names.
    for (const unsigned value :
         {magic, static_cast<unsigned>(names.size() + 1), static_cast<unsigned>(booleans), 2u,
          static_cast<unsigned>(strings), 1u})
        word(value);
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), static_cast<std::size_t>(booleans), 1);
    // Numbers must start at an even offset. With 3 booleans 12 + 7 + 3 = 22 bytes need no pad;
    // with 2 the sum is 21 and one zero follows.
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    bytes.insert(bytes.end(), static_cast<std::size_t>(2 * numberBytes), 0x50);
    // Only string 10 can be present, so a reader that miscounts lands on 0xFFFF. Taking a 01036
    // entry's numbers as 2 bytes wide, for instance, would read string 8 and report cup absent.
    for (int string = 0; string < strings; ++string) word(string == 10 ? cupOffset : 0xFFFF);
    bytes.push_back(0);
    return bytes;
}

TEST(Terminfo, CursorAddressInCompiledEntries) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> entry;
        Capability expected;
    };
    const std::vector<std::uint8_t> full = Entry(0432, 3, 20, 0);
    // In `full` the string offsets start at byte 26 and cup's is at 46, so 40 bytes stop short of
    // it while the header still promises 20 strings: unreadable. A header that itself declares 10
    // strings is whole, and cup is merely absent.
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
        // Systems differ in which entries they install; a missing one is passed over, not failed.
        if (!in) continue;
        ++found;
        const std::vector<std::uint8_t> entry{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(CursorAddressIn(entry), c.expected) << c.path;
    }
    // These checks stand outside the loop, so they run even where no entry was found. Only a
    // terminal known to lack cup is refused: a null, empty or unknown name passes.
    EXPECT_FALSE(TerminalPlacesCursor("dumb"));
    EXPECT_TRUE(TerminalPlacesCursor(nullptr));
    EXPECT_TRUE(TerminalPlacesCursor(""));
    EXPECT_TRUE(TerminalPlacesCursor("no-such-terminal-here"));
    EXPECT_TRUE(TerminalPlacesCursor("../../d/dumb")) << "a path is no terminal name";
    // Last, because GTEST_SKIP returns from the test at once.
    if (found == 0) GTEST_SKIP() << "no terminfo entries in /lib/terminfo";
}

} // namespace
} // namespace pc
