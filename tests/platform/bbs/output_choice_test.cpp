// The charset, profile and colour tier appgen sends in, for each kind of connection and the
// options that change them, read off the first screen's bytes: UTF-8 or raw CP437 lines,
// today's sequences (alternate screen) or the ANSI-BBS profile, telnet commands or none,
// 24-bit colours or 16. The plain terminal runs are the terminal host's; --ansi-bbs on a
// terminal and the callers' connections are the BBS host's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using appgen_test::TempFolder;

// Starts appgen once for each row of a table and searches what it sends, up to the file-name page,
// for marker byte strings. FirstScreenBytes uses a pseudo-terminal for a Terminal row and a
// CallerSession for the others, but returns one byte string either way, so a single set of checks
// serves the whole table. Raw bytes are searched rather than a decoded screen, since different
// charsets and profiles can draw the same picture.
constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

// Terminal: the terminal host on a pseudo-terminal; AnsiBbsTerminal: the BBS host on one.
enum class Kind { Terminal, AnsiBbsTerminal, DoorSocket, DoorStandardStreams, StandardStreams };

struct Case {
    const char* name;
    Kind kind;
    std::vector<std::string> arguments;
    // This and the next two are expected results, not settings; ansiBbs alone decides the
    // alternate screen, 24-bit colour and bold checks.
    bool utf8;
    bool ansiBbs;
    bool telnet;
};

const Case kCases[] = {
    {"terminal, C locale", Kind::Terminal, {}, true, false, false},
    {"terminal, --charset=cp437", Kind::Terminal, {"--charset=cp437"}, false, false, false},
    {"terminal, --ansi-bbs", Kind::AnsiBbsTerminal, {"--ansi-bbs"}, false, true, false},
    {"terminal, --ansi-bbs --charset=utf8",
     Kind::AnsiBbsTerminal,
     {"--ansi-bbs", "--charset=utf8"},
     true,
     true,
     false},
    {"door, comm type 2", Kind::DoorSocket, {}, false, true, true},
    {"door, comm type 0", Kind::DoorStandardStreams, {}, false, true, false},
    {"door, comm type 0 --telnet", Kind::DoorStandardStreams, {"--telnet"}, false, true, true},
    {"--door-stdio", Kind::StandardStreams, {"--door-stdio"}, false, true, false},
    {"--telnet", Kind::StandardStreams, {"--telnet"}, false, true, true},
    {"--telnet --charset=utf8",
     Kind::StandardStreams,
     {"--telnet", "--charset=utf8"},
     true,
     true,
     true},
};

bool Has(const std::string& bytes, std::string_view part) {
    return bytes.find(part) != std::string::npos;
}

bool OnPseudoTerminal(Kind kind) {
    return kind == Kind::Terminal || kind == Kind::AnsiBbsTerminal;
}

// The bytes of the first screen, up to the file-name page's last line.
std::string FirstScreenBytes(const Case& c, const TempFolder& folder, bool& ran) {
    constexpr std::string_view kLastText = "self-explanitory";
    ran = true;
    if (OnPseudoTerminal(c.kind)) {
        test::PtySession session(80, 25);
        std::vector<std::string> command = {"LC_ALL=C", "COLORTERM=truecolor", kAppgen};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        if (session.Run("/usr/bin/env", command, {"LANG", "LC_CTYPE"}, folder.path()) !=
            test::PtySession::Start::Running) {
            ran = false;
            return {};
        }
        session.PumpUntil([&] { return Has(session.Output(), kLastText); }, kTimeout);
        return session.Output();
    }
    const test::Link link = c.kind == Kind::DoorSocket            ? test::Link::DoorSocket
                            : c.kind == Kind::DoorStandardStreams ? test::Link::DoorStandardStreams
                                                                  : test::Link::StandardStreams;
    test::CallerSession session;
    if (!session.Start(kAppgen, link, c.arguments, folder.path())) {
        ran = false;
        return {};
    }
    session.PumpUntil(
        [&] { return Has(session.data, kLastText) && !session.telnetCommands.empty() == c.telnet; },
        c.telnet ? kTimeout : 500);
    session.PumpUntil([&] { return Has(session.data, kLastText); }, kTimeout);
    return (c.telnet && !session.telnetCommands.empty() ? std::string("\xff") : std::string()) +
           session.data;
}

// The cases of the terminal host (terminalHost) or of the BBS host.
void CheckConnections(bool terminalHost) {
    for (const Case& c : kCases) {
        if ((c.kind == Kind::Terminal) != terminalHost) continue;
        SCOPED_TRACE(c.name);
        TempFolder folder;
        bool ran = false;
        const std::string bytes = FirstScreenBytes(c, folder, ran);
        if (!ran && OnPseudoTerminal(c.kind)) GTEST_SKIP() << "no pseudo-terminal here";
        ASSERT_TRUE(ran);
        ASSERT_TRUE(Has(bytes, "self-explanitory"));
        EXPECT_EQ(Has(bytes, "\xe2\x94\x80"), c.utf8) << "the line glyph as UTF-8";
        EXPECT_EQ(Has(bytes, "\xc4\xc4\xc4"), !c.utf8) << "the line glyph as CP437";
        EXPECT_EQ(Has(bytes, "\x1b[?1049h"), !c.ansiBbs) << "alternate screen";
        EXPECT_EQ(Has(bytes, "38;2;"), !c.ansiBbs) << "COLORTERM=truecolor honoured";
        EXPECT_EQ(Has(bytes, "\x1b[1;"), c.ansiBbs) << "bright as bold";
        EXPECT_EQ(!bytes.empty() && bytes[0] == '\xff', c.telnet) << "telnet offers first";
    }
}

TEST(OutputChoice, CharsetProfileAndTierOnTheTerminalHost) {
#if !defined(TAVIK_HAVE_TERMINAL)
    GTEST_SKIP() << "appgen is built without the terminal host (TAVIK_HOST_TERMINAL=OFF)";
#endif
    CheckConnections(true);
}

TEST(OutputChoice, CharsetProfileAndTierForEachConnection) {
    CheckConnections(false);
}

// Where a finished run leaves the cursor (0-based column, row) on a fresh 80x25 pty.
struct EndCursor {
    int column = -1;
    int row = -1;
    bool operator==(const EndCursor&) const = default;
};

EndCursor FinishedRunCursor(const std::vector<std::string>& arguments,
                            test::PtySession::Start& started) {
    TempFolder folder;
    test::PtySession session(80, 25);
    started = session.Run(kAppgen, arguments, {}, folder.path());
    if (started != test::PtySession::Start::Running) return {};
    EXPECT_TRUE(session.PumpUntil(
        [&] { return session.view.RowText(6).find("Application Filename:") != std::string::npos; },
        kTimeout));
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("END.APP");
    script.then(appgen_test::LeaveFromMenu());
    session.Send(test::TerminalBytes(script.keys));
    EXPECT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 1);
    return {session.view.CursorColumn(), session.view.CursorRow()};
}

// The terminal host prints the rows above the cursor after the run; --ansi-bbs keeps the last
// screen, and leaves the cursor on the same cell, not a line lower.
TEST(OutputChoice, AnsiBbsEndsWithTheCursorWhereTheTerminalHostLeavesIt) {
#if !defined(TAVIK_HAVE_TERMINAL)
    GTEST_SKIP() << "appgen is built without the terminal host (TAVIK_HOST_TERMINAL=OFF)";
#endif
    test::PtySession::Start start{};
    const EndCursor terminal = FinishedRunCursor({}, start);
    STARTED_OR_SKIP(start);
    const EndCursor ansiBbs = FinishedRunCursor({"--ansi-bbs"}, start);
    STARTED_OR_SKIP(start);
    EXPECT_EQ(ansiBbs, terminal) << "--ansi-bbs at " << ansiBbs.column + 1 << "," << ansiBbs.row + 1
                                 << ", the terminal host at " << terminal.column + 1 << ","
                                 << terminal.row + 1;
    EXPECT_EQ(terminal.column, 0);
}

} // namespace
} // namespace pc
