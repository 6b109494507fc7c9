// DOOR32.SYS parsing: a drop file as a BBS writes it, and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bbs/door32.h"

namespace {

using pc::door32::CommType;
using pc::door32::DropFile;

TEST(Door32, ReadsTheElevenLines) {
    const std::string text = "2\r\n7\r\n38400\r\nStarhollow BBS 1.0\r\n42\r\nQuill Feather\r\n"
                             "Quill\x1b[2J\r\n100\r\n55\r\n1\r\n3\r\n";
    DropFile drop;
    pc::door32::Failure failure;
    ASSERT_TRUE(pc::door32::Parse(text, drop, failure)) << failure.reason;
    EXPECT_EQ(drop.commType, CommType::Telnet);
    EXPECT_EQ(drop.handle, 7);
    EXPECT_EQ(drop.baudRate, 38400);
    EXPECT_EQ(drop.bbsName.View(), "Starhollow BBS 1.0");
    EXPECT_EQ(drop.realName.View(), "Quill Feather");
    EXPECT_EQ(drop.alias.View(), "Quill[2J"); // control bytes never reach a log line
    EXPECT_EQ(drop.minutesLeft, 55);
    EXPECT_EQ(drop.emulation, 1);
    EXPECT_EQ(drop.node, 3);
}

// Each number the run depends on, from a well-formed file with one line changed: what reads,
// what is refused (the line, why and the text as read) and the minutes a large value becomes.
TEST(Door32, ReadsNumbersWithRanges) {
    struct Case {
        int line; // 1-based; the line replaced
        std::string value;
        int failedLine; // 0: reads
        std::string reason;
        long minutesLeft;
    };
    const std::vector<Case> kCases = {
        {9, "1440", 0, "", 1440},
        {9, "1441", 0, "", 1440},       // above a day counts as a day
        {9, "153722867", 0, "", 1440},  // once overflowed into nanoseconds
        {9, "1073741824", 0, "", 1440}, // 2^30
        {9, "2147483647", 0, "", 1440},
        {9, "0", 0, "", 0},
        {9, "  30\t", 0, "", 30},
        {9, "2147483648", 9, "out of range", 0},
        {9, "99999999999999999999999", 9, "out of range", 0},
        {9, "-1", 9, "out of range", 0},
        {9, "lots", 9, "not a number", 0},
        {9, "", 9, "not a number", 0},
        {9, "30 minutes", 9, "not a number", 0},
        {9, "0x1e", 9, "not a number", 0},
        {9, "+30", 9, "not a number", 0},
        {1, "3", 1, "out of range", 0},
        {1, "-1", 1, "out of range", 0},
        {1, "telnet", 1, "not a number", 0},
        {2, "65535", 0, "", 30},
        {2, "65536", 2, "out of range", 0},
        {2, "-1", 2, "out of range", 0},
        {2, "socket", 2, "not a number", 0},
        {11, "65536", 11, "out of range", 0},
        {11, "3\x1b[2J", 11, "not a number", 0},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> lines = {"2",     "5",  "38400", "BBS", "1", "Name",
                                          "Alias", "10", "30",    "1",   "3"};
        lines[static_cast<std::size_t>(c.line - 1)] = c.value;
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        SCOPED_TRACE(text);
        DropFile drop;
        pc::door32::Failure failure;
        const bool read = pc::door32::Parse(text, drop, failure);
        ASSERT_EQ(read, c.failedLine == 0) << failure.reason;
        if (read) {
            EXPECT_EQ(drop.minutesLeft, c.minutesLeft);
            continue;
        }
        EXPECT_EQ(failure.line, c.failedLine);
        EXPECT_EQ(std::string(failure.reason), c.reason);
        EXPECT_EQ(failure.value, c.value);
    }
}

TEST(Door32, RefusesAShortFile) {
    for (const std::string text : {"", "0\n0\n0\n", "2\n5\n1\nB\n1\nN\nA\n10\n30\n1\n"}) {
        DropFile drop;
        pc::door32::Failure failure;
        ASSERT_FALSE(pc::door32::Parse(text, drop, failure));
        EXPECT_EQ(failure.line, 0);
        EXPECT_EQ(std::string(failure.reason), "fewer than 11 lines");
    }
}

TEST(Door32, LongNamesAreCutAndLfLineEndsRead) {
    const std::string longName(200, 'n');
    const std::string text = "0\n0\n0\nBBS\n1\n" + longName + "\nAlias\n10\n30\n1\n1";
    DropFile drop;
    pc::door32::Failure failure;
    ASSERT_TRUE(pc::door32::Parse(text, drop, failure)) << failure.reason;
    EXPECT_EQ(drop.commType, CommType::Local);
    EXPECT_EQ(drop.realName.View().size(), pc::drop::kMaxTextBytes);
    EXPECT_EQ(drop.node, 1);
}

} // namespace
