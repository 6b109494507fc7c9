// The glyph table against the reference mapping file, and its UTF-8 and reverse forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kit/cp437.h"

namespace pc {
namespace {

// Checks the CP437 tables in three directions: byte to Unicode against a mapping file whose path
// is set at build time, byte to UTF-8, and Unicode back to byte. With an empty path the file
// comparison is skipped and the other tests still run.
TEST(Cp437, MatchesReferenceFile) {
    const std::string path = TAVIK_CP437_REFERENCE;
    if (path.empty()) GTEST_SKIP() << "no CP437 reference file configured";
    std::ifstream file(path);
    ASSERT_TRUE(file) << "cannot open " << path;
    std::string line;
    int seen = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        unsigned byte = 0;
        unsigned code = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "0x%x U+%x", &byte, &code), 2) << line;
        // Fatal, because the byte is the table index on the next line.
        ASSERT_LT(byte, 256u);
        EXPECT_EQ(static_cast<unsigned>(kCp437ToUnicode[byte]), code) << line;
        ++seen;
    }
    // Without the count, an empty or shortened file would pass.
    EXPECT_EQ(seen, 256);
}

TEST(Cp437, Utf8NeverHoldsAControlByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const Utf8Glyph& glyph = kCp437Utf8[static_cast<std::size_t>(byte)];
        ASSERT_GE(glyph.size, 1);
        for (int i = 0; i < glyph.size; ++i) {
            const auto value = static_cast<std::uint8_t>(glyph.bytes[i]);
            // Bytes of a multi-byte UTF-8 character are 0x80 or above, so what this can catch is a
            // control code stored as itself.
            EXPECT_TRUE(value >= 0x20 && value != 0x7F) << byte;
        }
    }
    EXPECT_EQ(kCp437Utf8[0x00].View(), " ");
    EXPECT_EQ(kCp437Utf8[0x01].View(), "\xe2\x98\xba");
    EXPECT_EQ(kCp437Utf8[0x82].View(), "\xc3\xa9");
    EXPECT_EQ(kCp437Utf8['A'].View(), "A");
}

TEST(Cp437, UnicodeBackToBytes) {
    for (int byte = 1; byte < 0x100; ++byte) {
        // Printable ASCII has no reverse entry and gives -1, as 'A' does below; 0x7F is kept in
        // because its glyph is the house.
        if (byte >= 0x20 && byte < 0x7F) continue; // ASCII
        EXPECT_EQ(UnicodeToCp437(kCp437ToUnicode[static_cast<std::size_t>(byte)]), byte);
    }
    EXPECT_EQ(UnicodeToCp437(U'é'), 130);
    EXPECT_EQ(UnicodeToCp437(0x263A), 1);    // the PC glyph of 0x01
    EXPECT_EQ(UnicodeToCp437(0x2302), 0x7F); // house
    EXPECT_EQ(UnicodeToCp437(0x20AC), -1);   // euro sign: none
    EXPECT_EQ(UnicodeToCp437(U'A'), -1);
}

} // namespace
} // namespace pc
