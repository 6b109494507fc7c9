// DOOR32.SYS parsing: a drop file as a BBS writes it, and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bbs/door32.h"

namespace {

using pc::door32::CommType;
using pc::door32::DropFile;

TEST(Door32, ReadsTheElevenLines) {
    // The alias carries an ANSI clear-screen sequence. Only its escape byte is dropped, so the
    // printable "[2J" stays in the expected value.
    const std::string text = "2\r\n7\r\n38400\r\nStarhollow BBS 1.0\r\n42\r\nQuill Feather\r\n"
                             "Quill\x1b[2J\r\n100\r\n55\r\n1\r\n3\r\n";
    DropFile drop;
    const char* reason = nullptr;
    ASSERT_TRUE(pc::door32::Parse(text, drop, reason)) << reason;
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

TEST(Door32, RefusesWhatCannotBeRead) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const std::string tail = "\n1\nBBS\n1\nName\nAlias\n10\n30\n1\n1\n";
    const std::vector<Case> kCases = {
        {"", "the drop file has fewer than 11 lines"},
        {"0\n0\n0\n", "the drop file has fewer than 11 lines"},
        {"3\n5" + tail, "line 1 (comm type) is not 0, 1 or 2"},
        {"2\nsocket" + tail, "line 2 (comm handle) is not a number"},
        {"2\n5\n1\nBBS\n1\nName\nAlias\n10\nlots\n1\n1\n", "line 9 (minutes left) is not a number"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        DropFile drop;
        const char* reason = nullptr;
        ASSERT_FALSE(pc::door32::Parse(c.text, drop, reason));
        // The exact text is compared, so a file refused for a different reason than the intended
        // one fails the test.
        EXPECT_EQ(std::string(reason), c.reason);
    }
}

TEST(Door32, LongNamesAreCutAndLfLineEndsRead) {
    const std::string longName(200, 'n');
    const std::string text = "0\n0\n0\nBBS\n1\n" + longName + "\nAlias\n10\n30\n1\n1";
    DropFile drop;
    const char* reason = nullptr;
    ASSERT_TRUE(pc::door32::Parse(text, drop, reason)) << reason;
    EXPECT_EQ(drop.commType, CommType::Local);
    EXPECT_EQ(drop.realName.View().size(), pc::door32::kMaxTextBytes);
    EXPECT_EQ(drop.node, 1);
}

} // namespace
