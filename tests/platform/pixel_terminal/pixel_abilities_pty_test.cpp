// What the intro's pixel terminal host sends a terminal by what that terminal has, on a
// pseudo-terminal read back by libvterm, with this machine's terminal database: the alternate
// screen only with smcup and rmcup, the cursor's style restored only with cursor shapes, the
// DECRQM query with the first frame, and synchronized frames only after a positive answer,
// which may come at any time (the pty here never answers by itself) and is never a key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/escapes.h"
#include "platform/kit/terminfo.h"
#include "tests/platform/terminal_answers.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_programs.h"

namespace {

using pc::test::Count;
using pc::test::Holds;
using pc::test::PtySession;
namespace escapes = pc::escapes;

constexpr int kTimeout = 10'000;
const std::string kAdintro = WINDOW_TEST_ADINTRO_PATH;
constexpr int kColumns = 80;
constexpr int kRows = 25;
// What a terminal that does not know the mode answers to the query.
constexpr std::string_view kUnknownModeAnswer = "\x1b[?2026;0$y";
constexpr std::string_view kPositiveAnswer = pc::test::kSynchronizedUpdatesAnswer;

// TERM as given, no VTE_VERSION from the terminal the tests run in (TMUX the harness drops),
// no display to open a window on.
std::vector<std::string> TerminalEnvironment(const char* term) {
    return {std::string("TERM=") + term, "VTE_VERSION", "DISPLAY", "WAYLAND_DISPLAY"};
}

// Reads until the intro's query has come; false on timeout.
bool QueryComes(PtySession& session) {
    return session.PumpUntil(
        [&] { return Holds(session.Output(), escapes::kRequestSynchronizedUpdateMode); }, kTimeout);
}

// Reads frames for a while (the intro changes the picture at every retrace).
void ReadFor(PtySession& session, int milliseconds) {
    session.PumpUntil([] { return false; }, milliseconds);
}

// Reads until `frames` synchronized frames have come after `from`; false on timeout.
bool SynchronizedFramesCome(PtySession& session, std::size_t from, std::size_t frames) {
    return session.PumpUntil(
        [&] { return Count(session.Output(), escapes::kBeginSynchronizedUpdate, from) >= frames; },
        kTimeout);
}

void ExpectEscapeEndsWithTheCredit(PtySession& session) {
    session.Send({&escapes::kEscape, 1});
    ASSERT_TRUE(session.WaitForExit(kTimeout)) << "Escape did not end it";
    EXPECT_EQ(session.termSignal, 0);
    EXPECT_EQ(session.exitCode, 0);
    ExpectHandedBack(session);
    EXPECT_EQ(session.view.RowText(0), screen_programs::Intro().credit);
}

TEST(PixelTerminalAbilitiesPty, WhatEachTerminalIsSent) {
    struct Case {
        const char* term;
        bool alternateScreen;
        bool cursorShapes;
    };
    const Case cases[] = {
        {"xterm-256color", true, true},
        {"linux", false, false},
        {"screen", true, false},
    };
    std::string missing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        if (!pc::TerminfoAbilitiesOf(c.term).found) {
            missing += std::string(" ") + c.term;
            continue;
        }
        PtySession session(kColumns, kRows);
        START_OR_SKIP(session, kAdintro, {"--terminal"}, TerminalEnvironment(c.term));
        ASSERT_TRUE(QueryComes(session)) << "no DECRQM query with the first frame";
        ReadFor(session, 300);
        const std::string& out = session.Output();
        EXPECT_FALSE(Holds(out, escapes::kBeginSynchronizedUpdate) ||
                     Holds(out, escapes::kEndSynchronizedUpdate))
            << "a synchronized update without an answer";
        EXPECT_EQ(Holds(out, escapes::kEnterAlternateScreen), c.alternateScreen);
        EXPECT_EQ(session.view.altScreen, c.alternateScreen);
        EXPECT_FALSE(session.view.cursorVisible);
        const std::size_t answered = out.size();
        session.Send(kPositiveAnswer);
        ASSERT_TRUE(SynchronizedFramesCome(session, answered, 5));
        // Every frame after the answer is one whole update.
        const std::size_t begun = out.find(escapes::kBeginSynchronizedUpdate, answered);
        const std::size_t last = out.rfind(escapes::kBeginSynchronizedUpdate);
        EXPECT_EQ(Count(out.substr(begun, last - begun), escapes::kBeginSynchronizedUpdate),
                  Count(out.substr(begun, last - begun), escapes::kEndSynchronizedUpdate));
        ASSERT_NO_FATAL_FAILURE(ExpectEscapeEndsWithTheCredit(session));
        EXPECT_EQ(Count(out, escapes::kRequestSynchronizedUpdateMode), 1u);
        EXPECT_EQ(Holds(out, escapes::kLeaveAlternateScreen), c.alternateScreen);
        EXPECT_EQ(Holds(out, escapes::kDefaultCursorStyle), c.cursorShapes);
        EXPECT_FALSE(Holds(out, escapes::kUnderlineCursor)) << "the picture sets no shape";
    }
    if (!missing.empty()) GTEST_SKIP() << "not in the terminal database:" << missing;
}

// The answers come late, seconds into the intro and in two pieces: one that does not know the
// mode, then a positive one. Neither is a key: the intro goes on, unsynchronized until the
// positive one, synchronized after it, and only Escape ends it.
TEST(PixelTerminalAbilitiesPty, LateAnswerDoesNotEndTheIntro) {
    PtySession session(kColumns, kRows);
    START_OR_SKIP(session, kAdintro, {"--terminal"}, TerminalEnvironment("xterm-256color"));
    ASSERT_TRUE(QueryComes(session)) << "no DECRQM query with the first frame";
    ReadFor(session, 1000);
    session.Send(kUnknownModeAnswer);
    ReadFor(session, 300);
    const std::string& out = session.Output();
    const std::size_t answered = out.size();
    EXPECT_FALSE(Holds(out, escapes::kBeginSynchronizedUpdate)) << "synchronized without a yes";
    session.Send(kPositiveAnswer.substr(0, 5));
    session.Send(kPositiveAnswer.substr(5));
    ASSERT_TRUE(SynchronizedFramesCome(session, answered, 20)) << "the intro stopped presenting";
    EXPECT_FALSE(session.exited);
    ASSERT_NO_FATAL_FAILURE(ExpectEscapeEndsWithTheCredit(session));
    EXPECT_TRUE(
        Holds(out, escapes::kEndSynchronizedUpdate, out.rfind(escapes::kBeginSynchronizedUpdate)));
}

} // namespace
