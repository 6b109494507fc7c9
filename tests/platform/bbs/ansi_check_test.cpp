// The ANSI check of a caller's terminal: the telnet service asks for the cursor position
// (CSI 6n) before the first screen and ends the run with one plain line when no answer comes;
// a door follows its drop file's emulation. A cursor-position report never reaches a field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/platform/bbs/whole_run.h"

namespace pc {
namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;
using test::CallerSession;
using test::Link;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;
constexpr std::string_view kQuery = "\x1b[6n";
constexpr std::string_view kRefusal = "This door needs an ANSI terminal.\r\n";

bool Shows(const CallerSession& session, const TextScreen& screen) {
    return session.model.Compare(screen).empty();
}

// appgen as the telnet service, its forms in forms, for a client that answers CSI 6n or not.
bool StartService(CallerSession& session, const TempFolder& forms, bool answers) {
    session.answersCursorQuery = answers;
    return session.Start(kAppgen, Link::StandardStreams, {"--telnet", "--forms", forms.path()},
                         forms.path());
}

// A client that answers gets the bytes a door with telnet gets (which is not asked), after
// the 4 bytes of the question: the first screen, then (no key for the idle time) the end.
TEST(AnsiCheck, AnAnsweringCallerGetsTheDoorsBytesAfterTheQuestion) {
    std::string bytes[2];
    const std::vector<std::string> runs[2] = {{"--telnet"}, {"--door-stdio", "--telnet"}};
    for (int run = 0; run < 2; ++run) {
        TempFolder forms;
        CallerSession session;
        std::vector<std::string> arguments = runs[run];
        arguments.insert(arguments.end(), {"--forms", forms.path(), "--idle", "0.02"});
        ASSERT_TRUE(session.Start(kAppgen, Link::StandardStreams, arguments, forms.path()));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 2);
        EXPECT_EQ(session.model.error, "");
        EXPECT_EQ(session.ErrorText(),
                  "appgen: node -, alias -, form -, not saved (no key for the idle time)\n");
        bytes[run] = session.data;
    }
    EXPECT_EQ(bytes[0], std::string(kQuery) + bytes[1]);
    EXPECT_NE(bytes[1].find("No key for too long"), std::string::npos);
}

// A terminal that never answers gets one plain line after the question, and the run ends
// with exit status 2 and its log line; keys typed meanwhile change nothing.
TEST(AnsiCheck, ACallerThatNeverAnswersIsToldAndTheRunEnds) {
    TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(StartService(session, forms, false));
    session.Send("NAME.APP\r\n");
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 2);
    EXPECT_EQ(session.data, std::string(kQuery) + std::string(kRefusal));
    EXPECT_EQ(session.ErrorText(),
              "appgen: node -, alias -, form -, not saved (no ANSI terminal)\n");
    EXPECT_TRUE(forms.names().empty());
}

// Nothing of the first screen goes out before the answer (however long the NAWS wait is
// over), and it goes out once the answer is in.
TEST(AnsiCheck, TheFirstScreenWaitsForTheAnswer) {
    TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(StartService(session, forms, false));
    EXPECT_FALSE(session.PumpUntil([&] { return session.data.size() > kQuery.size(); }, 1000));
    EXPECT_EQ(session.data, kQuery);
    session.Send("\x1b[1;1R");
    const TextScreen first = test::HeadlessScreen({});
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, first); }, kTimeout))
        << session.model.Compare(first);
    EXPECT_EQ(session.model.error, "");
}

// A door asks nothing: a drop file that names plain ASCII gets the line at once (exit status
// 2, the log line), any other emulation the first screen.
TEST(AnsiCheck, ADoorFollowsItsDropFilesEmulation) {
    struct Case {
        int emulation;
        bool refused;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emulation);
        TempFolder forms;
        CallerSession session;
        session.answersCursorQuery = false;
        session.emulation = c.emulation;
        ASSERT_TRUE(
            session.Start(kAppgen, Link::DoorSocket, {"--forms", forms.path()}, forms.path()));
        if (c.refused) {
            ASSERT_TRUE(session.WaitForExit(kTimeout));
            EXPECT_EQ(session.exitCode, 2);
            EXPECT_EQ(session.data, kRefusal);
            EXPECT_EQ(session.ErrorText(),
                      "appgen: node 3, alias \"Quill\", form -, not saved (no ANSI terminal)\n");
            continue;
        }
        const TextScreen first = test::HeadlessScreen({});
        ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, first); }, kTimeout))
            << session.model.Compare(first);
        EXPECT_EQ(session.data.find(kQuery), std::string::npos);
        session.HangUp();
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 129);
    }
}

// Reports that come after the answer, at a field, give no key: one of another row, and one
// in the form that is also Ctrl+F3 soon after the answer, between typed letters.
TEST(AnsiCheck, ALateAnswerNeverReachesAField) {
    TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(StartService(session, forms, true));
    const TextScreen first = test::HeadlessScreen({});
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, first); }, kTimeout))
        << session.model.Compare(first);
    session.Send("LA\x1b[24;80RTE\x1b[1;5R.APP");
    KeyScript keys;
    keys.type("LATE.APP");
    const TextScreen typed = test::HeadlessScreen(keys);
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, typed); }, kTimeout))
        << session.model.Compare(typed);
    EXPECT_EQ(session.model.column + 1, typed.cursorColumn);
    EXPECT_EQ(session.model.row + 1, typed.cursorRow);
    EXPECT_EQ(session.model.error, "");
}

} // namespace
} // namespace pc
