// What the generator sends a terminal by what that terminal has, on a pseudo-terminal read
// back by libvterm, with this machine's terminal database: the alternate screen only with
// smcup and rmcup, the cursor's shape only with Ss (or for terminals known to take it), the
// DECRQM query with the first frame, and synchronized updates only after a positive answer,
// which the terminal may send at any time (the pty here never answers by itself).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/cp437.h"
#include "platform/kit/escapes.h"
#include "platform/kit/terminfo.h"
#include "tests/appgen/appgen_run.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using test::PtySession;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;
// What a terminal that has mode 2026 answers to the query (reset: not in an update now).
constexpr std::string_view kPositiveAnswer = "\x1b[?2026;2$y";

std::size_t Count(const std::string& text, std::string_view part, std::size_t from = 0) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part, from); at != std::string::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

bool Holds(const std::string& text, std::string_view part, std::size_t from = 0) {
    return text.find(part, from) != std::string::npos;
}

// TERM as given, no VTE_VERSION from the terminal the tests run in (TMUX the harness drops).
std::vector<std::string> TerminalEnvironment(const char* term) {
    return {std::string("TERM=") + term, "VTE_VERSION"};
}

appgen_test::KeyScript Part(const appgen_test::KeyScript& script, std::size_t from,
                            std::size_t to) {
    appgen_test::KeyScript part;
    part.keys.assign(script.keys.begin() + static_cast<long>(from),
                     script.keys.begin() + static_cast<long>(to));
    return part;
}

std::string ScreenRow(const Machine& machine, int row) {
    std::string text;
    for (int column = 0; column < kTextColumns; ++column)
        text += kCp437Utf8[appgen_test::CharAt(machine, column, row)].View();
    while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
    return text;
}

TEST(TerminalAbilitiesPty, WhatEachTerminalIsSent) {
    struct Case {
        const char* term;
        bool alternateScreen;
        bool cursorShapes;
    };
    const Case cases[] = {
        {"xterm", true, true},   {"xterm-256color", true, true},   {"linux", false, false},
        {"screen", true, false}, {"screen-256color", true, false}, {"tmux-256color", true, true},
        {"vt100", false, false}, {"vt220", false, false},          {"ansi", false, false},
    };
    std::string missing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        if (!TerminfoAbilitiesOf(c.term).found) {
            missing += std::string(" ") + c.term;
            continue;
        }
        appgen_test::TempFolder folder;
        PtySession session(80, 25);
        START_OR_SKIP(session, kAppgen, {}, TerminalEnvironment(c.term), folder.path());
        ASSERT_TRUE(session.PumpUntil(
            [&] { return Holds(session.Output(), escapes::kRequestSynchronizedUpdateMode); },
            kTimeout));
        const std::string& out = session.Output();
        EXPECT_EQ(Holds(out, escapes::kEnterAlternateScreen), c.alternateScreen);
        EXPECT_EQ(Holds(out, escapes::kUnderlineCursor), c.cursorShapes);
        appgen_test::KeyScript script = appgen_test::NameAndGeneral("T.APP");
        script.then(appgen_test::LeaveFromMenu());
        session.Send(test::TerminalBytes(script.keys));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(Count(out, escapes::kRequestSynchronizedUpdateMode), 1u);
        EXPECT_FALSE(Holds(out, "\x1b[?2026h") || Holds(out, "\x1b[?2026l"))
            << "a synchronized update without an answer";
        EXPECT_EQ(Holds(out, escapes::kLeaveAlternateScreen), c.alternateScreen);
        EXPECT_EQ(Holds(out, escapes::kDefaultCursorStyle), c.cursorShapes);
        ExpectHandedBack(session);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"T.APP"});
    }
    if (!missing.empty()) GTEST_SKIP() << "not in the terminal database:" << missing;
}

// The Linux console has no screen of its own: the run ends on a cleared screen with the
// closing lines at rows 1 and 2, as the program's final clear left them, and nothing under.
TEST(TerminalAbilitiesPty, LinuxConsoleEndsWithTheClosingLinesAtTheTop) {
    if (!TerminfoAbilitiesOf("linux").found)
        GTEST_SKIP() << "no linux entry in the terminal database (ncurses-base)";
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("LINUX.APP");
    script.then(appgen_test::LeaveFromMenu());
    appgen_test::TempFolder headlessFolder;
    const appgen_test::RunResult headless = appgen_test::RunAppgen(script, headlessFolder.fd());
    ASSERT_TRUE(headless.finished);
    appgen_test::TempFolder folder;
    PtySession session(80, 25);
    START_OR_SKIP(session, kAppgen, {}, TerminalEnvironment("linux"), folder.path());
    ASSERT_TRUE(session.PumpUntil(
        [&] { return Holds(session.Output(), escapes::kRequestSynchronizedUpdateMode); },
        kTimeout));
    session.Send(test::TerminalBytes(script.keys));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_FALSE(session.view.altScreen);
    const Machine& end = *headless.machine;
    ASSERT_NE(ScreenRow(end, 0).find("Tavik Application Generator v.30"), std::string::npos);
    ASSERT_NE(ScreenRow(end, 1), "");
    // The rows above the program's cursor, where its final clear put them; nothing below.
    const int closingRows = end.text.cursorRow - 1;
    for (int row = 0; row < kTextRows; ++row) {
        std::string expected = row < closingRows ? ScreenRow(end, row) : "";
        if (const auto at = expected.find(headlessFolder.path()); at != std::string::npos)
            expected.replace(at, headlessFolder.path().size(), folder.path()); // "Saved as"
        EXPECT_EQ(session.view.RowText(row), expected) << "row " << row + 1;
    }
    EXPECT_EQ(session.view.CursorRow(), closingRows);
    EXPECT_EQ(session.view.CursorColumn(), 0);
    ExpectHandedBack(session);
}

// The answer comes late, between two keys of the file name: the field holds the typed keys
// alone, no frame before it is synchronized, and large frames after it are.
TEST(TerminalAbilitiesPty, LateAnswerInTheMiddleOfAFieldTurnsUpdatesOn) {
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("ABC.APP");
    script.then(appgen_test::LeaveFromMenu());
    const std::size_t nameKeys = std::string_view("ABC.APP").size();
    appgen_test::TempFolder headlessFolder;
    const TextScreen typed =
        appgen_test::RunAppgen(Part(script, 0, nameKeys), headlessFolder.fd()).machine->text;
    appgen_test::TempFolder folder;
    PtySession session(80, 25);
    START_OR_SKIP(session, kAppgen, {}, TerminalEnvironment("xterm-256color"), folder.path());
    ASSERT_TRUE(session.PumpUntil(
        [&] { return Holds(session.Output(), escapes::kRequestSynchronizedUpdateMode); },
        kTimeout));
    session.Send(test::TerminalBytes(Part(script, 0, 2).keys));
    session.Settle();
    session.Send(kPositiveAnswer);
    session.Settle();
    const std::size_t answered = session.Output().size();
    session.Send(test::TerminalBytes(Part(script, 2, nameKeys).keys));
    session.PumpUntil(
        [&] {
            return test::CompareShownRows(session.view, typed, ColourTier::Xterm256, kTextRows)
                .empty();
        },
        kTimeout);
    EXPECT_EQ(test::CompareShownRows(session.view, typed, ColourTier::Xterm256, kTextRows), "");
    const std::string& out = session.Output();
    EXPECT_FALSE(Holds(out.substr(0, answered), "\x1b[?2026h")) << "synchronized before the answer";
    // Enter: the next page is a frame of its own, large enough to be synchronized.
    const TextScreen next =
        appgen_test::RunAppgen(Part(script, 0, nameKeys + 1), headlessFolder.fd()).machine->text;
    session.Send(test::TerminalBytes(Part(script, nameKeys, nameKeys + 1).keys));
    ASSERT_TRUE(session.PumpUntil(
        [&] {
            return test::CompareShownRows(session.view, next, ColourTier::Xterm256, kTextRows)
                .empty();
        },
        kTimeout));
    EXPECT_TRUE(Holds(out, escapes::kBeginSynchronizedUpdate, answered));
    session.Send(test::TerminalBytes(Part(script, nameKeys + 1, script.keys.size()).keys));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    ExpectHandedBack(session);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"ABC.APP"});
}

} // namespace
} // namespace pc
