// DOOR.SYS and DORINFOn.DEF parsing, and how --door tells the three drop-file kinds apart:
// files as board software writes them, each with one line changed, and the kind, node and
// alias that come out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bbs/door_sys.h"
#include "platform/bbs/dorinfo.h"
#include "platform/bbs/drop_file.h"

namespace {

using pc::drop::Failure;
using pc::drop::Kind;

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// DOOR.SYS of lineCount lines (20, 31 or 52): COM1:, node 4, Jo Sampel, 45 minutes, GR, and
// the alias Quill on line 36 of the long form.
std::vector<std::string> DoorSysLines(std::size_t lineCount) {
    std::vector<std::string> lines(std::max<std::size_t>(lineCount, 52), "0");
    lines[0] = "COM1:";
    lines[3] = "4";
    lines[9] = "Jo Sampel";
    lines[18] = "45";
    lines[19] = "GR";
    lines[35] = "Quill";
    lines.resize(lineCount);
    return lines;
}

TEST(DoorSys, ReadsTheFieldsOfEachForm) {
    struct Case {
        std::size_t lineCount;
        int line; // 1-based, the line replaced; 0: none
        std::string value;
        int port;
        std::string alias;
        long minutesLeft;
        int emulation;
    };
    const std::vector<Case> kCases = {
        {52, 0, "", 1, "Quill", 45, 1},
        {31, 0, "", 1, "Jo Sampel", 45, 1}, // no alias line: the name stands for it
        {20, 0, "", 1, "Jo Sampel", 45, 1},
        {60, 0, "", 1, "Quill", 45, 1},
        {52, 36, "", 1, "Jo Sampel", 45, 1},
        {52, 36, "Qu\x1bill", 1, "Quill", 45, 1},
        {52, 1, "COM0:", 0, "Quill", 45, 1},
        {52, 1, "com2", 2, "Quill", 45, 1},
        {52, 19, "99999", 1, "Quill", 1440, 1},
        {52, 20, "NG", 1, "Quill", 45, 0},
        {52, 20, "7E", 1, "Quill", 45, 0},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> lines = DoorSysLines(c.lineCount);
        if (c.line > 0) lines[static_cast<std::size_t>(c.line - 1)] = c.value;
        SCOPED_TRACE(Joined(lines));
        pc::door_sys::DropFile file;
        Failure failure;
        ASSERT_TRUE(pc::door_sys::Parse(Joined(lines), file, failure)) << failure.reason;
        EXPECT_EQ(file.port, c.port);
        EXPECT_EQ(file.node, 4);
        EXPECT_EQ(file.name.View(), "Jo Sampel");
        EXPECT_EQ(file.alias.View(), c.alias);
        EXPECT_EQ(file.minutesLeft, c.minutesLeft);
        EXPECT_EQ(file.emulation, c.emulation);
    }
}

TEST(DoorSys, RefusesWhatCannotBeRead) {
    struct Case {
        int line;
        std::string value;
        std::string reason;
    };
    const std::vector<Case> kCases = {
        {1, "LPT1:", "not a port"},         {1, "COM", "not a port"},
        {1, "COM256:", "not a port"},       {1, "COM-1:", "not a port"},
        {4, "four", "not a number"},        {4, "65536", "out of range"},
        {19, "-3", "out of range"},         {19, "lots", "not a number"},
        {20, "RIP", "not a graphics mode"}, {20, "", "not a graphics mode"},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> lines = DoorSysLines(52);
        lines[static_cast<std::size_t>(c.line - 1)] = c.value;
        SCOPED_TRACE(c.value);
        const std::string text = Joined(lines); // failure.value points into it
        pc::door_sys::DropFile file;
        Failure failure;
        ASSERT_FALSE(pc::door_sys::Parse(text, file, failure));
        EXPECT_EQ(failure.line, c.line);
        EXPECT_EQ(std::string(failure.reason), c.reason);
        EXPECT_EQ(failure.value, c.value);
    }
    pc::door_sys::DropFile file;
    Failure failure;
    ASSERT_FALSE(pc::door_sys::Parse(Joined(DoorSysLines(19)), file, failure));
    EXPECT_EQ(failure.line, 0);
    EXPECT_EQ(std::string(failure.reason), "fewer than 20 lines");
}

// DORINFOn.DEF: COM1, Jo Sampel, ANSI, 45 minutes.
std::vector<std::string> DorinfoLines() {
    return {"Test BBS", "Sys", "Op", "COM1", "38400 BAUD,N,8,1", "0", "Jo", "Sampel", "Town",
            "1",        "100", "45", "-1"};
}

TEST(Dorinfo, ReadsTheFieldsAndRefusesWhatCannotBeRead) {
    struct Case {
        int line;
        std::string value;
        std::string reason; // empty: reads
        std::string alias;
        int port;
        long minutesLeft;
        int emulation;
    };
    const std::vector<Case> kCases = {
        {0, "", "", "Jo Sampel", 1, 45, 1},
        {8, "", "", "Jo", 1, 45, 1},
        {7, "", "", "Sampel", 1, 45, 1},
        {4, "COM0", "", "Jo Sampel", 0, 45, 1},
        {4, "com3:", "", "Jo Sampel", 3, 45, 1},
        {10, "2", "", "Jo Sampel", 1, 45, 2},
        {10, "0", "", "Jo Sampel", 1, 45, 0},
        {12, "5000", "", "Jo Sampel", 1, 1440, 1},
        {4, "1", "not a port", "", 0, 0, 0},
        {10, "3", "out of range", "", 0, 0, 0},
        {10, "ANSI", "not a number", "", 0, 0, 0},
        {12, "2147483648", "out of range", "", 0, 0, 0},
        // the alias cut to 64 bytes
        {7, std::string(60, 'a'), "", std::string(60, 'a') + " Sam", 1, 45, 1},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> lines = DorinfoLines();
        if (c.line > 0) lines[static_cast<std::size_t>(c.line - 1)] = c.value;
        const std::string text = Joined(lines); // failure.value points into it
        SCOPED_TRACE(text);
        pc::dorinfo::DropFile file;
        Failure failure;
        const bool read = pc::dorinfo::Parse(text, 5, file, failure);
        ASSERT_EQ(read, c.reason.empty()) << failure.reason;
        if (!read) {
            EXPECT_EQ(failure.line, c.line);
            EXPECT_EQ(std::string(failure.reason), c.reason);
            EXPECT_EQ(failure.value, c.value);
            continue;
        }
        EXPECT_EQ(file.node, 5);
        EXPECT_EQ(file.alias.View(), c.alias);
        EXPECT_EQ(file.port, c.port);
        EXPECT_EQ(file.minutesLeft, c.minutesLeft);
        EXPECT_EQ(file.emulation, c.emulation);
    }
    std::vector<std::string> lines = DorinfoLines();
    lines.resize(11);
    pc::dorinfo::DropFile file;
    Failure failure;
    ASSERT_FALSE(pc::dorinfo::Parse(Joined(lines), 1, file, failure));
    EXPECT_EQ(std::string(failure.reason), "fewer than 12 lines");
}

TEST(DropFile, KindFromTheNameThenTheContent) {
    const std::string door32 = "2\n5\n38400\nBBS\n1\nName\nAlias\n10\n30\n1\n3\n";
    const std::string doorSys = Joined(DoorSysLines(52));
    const std::string dorinfo = Joined(DorinfoLines());
    struct Case {
        std::string path;
        std::string text;
        Kind kind;
        int node; // of a DORINFO
    };
    const std::vector<Case> kCases = {
        {"/bbs/node1/door32.sys", doorSys, Kind::Door32, 1}, // the name wins
        {"/bbs/DOOR.SYS", door32, Kind::DoorSys, 1},
        {"Door.Sys", door32, Kind::DoorSys, 1},
        {"/bbs/dorinfo.def", door32, Kind::Dorinfo, 1},
        {"/bbs/DORINFO1.DEF", door32, Kind::Dorinfo, 1},
        {"/bbs/DORINFO7.DEF", door32, Kind::Dorinfo, 7},
        {"/bbs/dorinfob.def", door32, Kind::Dorinfo, 11},
        {"/bbs/DORINFOZ.DEF", door32, Kind::Dorinfo, 35},
        {"/bbs/DORINFO0.DEF", dorinfo, Kind::Dorinfo, 1}, // not a node: by content
        {"/bbs/DORINFO12.DEF", doorSys, Kind::DoorSys, 1},
        {"/door.sys/drop", doorSys, Kind::DoorSys, 1},
        {"/tmp/drop.txt", dorinfo, Kind::Dorinfo, 1},
        {"/tmp/drop.txt", door32, Kind::Door32, 1},
        {"/tmp/drop.txt", "", Kind::Door32, 1},
        {"", "COM1:", Kind::DoorSys, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        int node = 0;
        EXPECT_EQ(pc::drop::KindOf(c.path, c.text, node), c.kind);
        EXPECT_EQ(node, c.node);
    }
}

// What the run takes from each kind: the connection (a socket only from DOOR32.SYS comm type
// 2), node, alias, time left and emulation.
TEST(DropFile, ReadsEachKindIntoTheCaller) {
    pc::drop::Caller caller;
    Failure failure;
    ASSERT_TRUE(pc::drop::Read("/bbs/DOOR.SYS", Joined(DoorSysLines(52)), caller, failure));
    EXPECT_FALSE(caller.socket);
    EXPECT_EQ(caller.node, 4);
    EXPECT_EQ(caller.alias.View(), "Quill");
    EXPECT_EQ(caller.minutesLeft, 45);
    EXPECT_EQ(caller.emulation, 1);
    caller = {};
    ASSERT_TRUE(pc::drop::Read("/bbs/DORINFO6.DEF", Joined(DorinfoLines()), caller, failure));
    EXPECT_FALSE(caller.socket);
    EXPECT_EQ(caller.node, 6);
    EXPECT_EQ(caller.alias.View(), "Jo Sampel");
    caller = {};
    ASSERT_TRUE(
        pc::drop::Read("/bbs/door32.sys", "2\n5\n0\nB\n1\nN\nAl\n10\n30\n0\n3\n", caller, failure));
    EXPECT_TRUE(caller.socket);
    EXPECT_EQ(caller.handle, 5);
    EXPECT_EQ(caller.node, 3);
    EXPECT_EQ(caller.alias.View(), "Al");
    EXPECT_EQ(caller.emulation, 0);
    EXPECT_FALSE(
        pc::drop::Read("/bbs/DOOR.SYS", "2\n5\n0\nB\n1\nN\nAl\n10\n30\n0\n3\n", caller, failure));
    EXPECT_EQ(std::string(failure.reason), "fewer than 20 lines");
}

} // namespace
