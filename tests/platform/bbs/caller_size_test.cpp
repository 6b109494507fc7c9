// A caller's window size reports (telnet NAWS) over a real door connection: the first screen
// goes out once whether the client answers DO NAWS at once (with the size in force), refuses
// it or never answers; a report is read however many keys were typed, at the size notice or
// at a page, so the screen comes back when the window grows and goes to the notice when it
// shrinks (keys beyond the keyboard buffer are dropped, as the BIOS dropped them).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unistd.h>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/platform/bbs/whole_run.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using test::CallerSession;
using test::Link;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;
constexpr std::string_view kFirstScreenText = "self-explanitory";
constexpr std::string_view kNoticeText = "This screen needs";

// IAC SB NAWS columns rows IAC SE, for sizes below 256.
std::string SizeReport(int columns, int rows) {
    const char bytes[] = {
        '\xff', '\xfa', '\x1f', '\0', static_cast<char>(columns), '\0', static_cast<char>(rows),
        '\xff', '\xf0'};
    return {bytes, sizeof bytes};
}

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

// appgen as a door on a telnet connection, its forms in forms.
bool StartDoor(CallerSession& session, const appgen_test::TempFolder& forms) {
    return session.Start(kAppgen, Link::DoorSocket, {"--forms", forms.path()}, forms.path());
}

bool CameAfter(const CallerSession& session, std::size_t from, std::string_view text) {
    return session.data.find(text, from) != std::string::npos;
}

TEST(CallerSize, FirstScreenGoesOutOnceWhateverTheAnswerToDoNaws) {
    // The first screen's bytes in the ANSI-BBS profile, sent once (telnet commands and the NUL
    // of CR NUL left out), as docs/sysops.md gives them.
    constexpr std::size_t kFirstScreenBytes = 1803;
    constexpr char kWillWindowSize[] = "\xff\xfb\x1f";
    constexpr char kWontWindowSize[] = "\xff\xfc\x1f";
    constexpr std::string_view kDoWindowSize = "\xff\xfd\x1f";
    struct Case {
        std::string_view name;
        std::string answer;   // sent once DO NAWS came
        useconds_t delay = 0; // the client's round trip
    };
    const Case cases[] = {
        {"reports 80x25 at once", kWillWindowSize + SizeReport(80, 25)},
        {"reports 100x30 at once", kWillWindowSize + SizeReport(100, 30)},
        {"reports 100x30 after 60 ms", kWillWindowSize + SizeReport(100, 30), 60'000},
        {"reports 0x0 (not known) at once", kWillWindowSize + SizeReport(0, 0)},
        {"refuses", kWontWindowSize},
        {"refuses after 60 ms", kWontWindowSize, 60'000},
        {"never answers", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appgen_test::TempFolder forms;
        CallerSession session;
        ASSERT_TRUE(StartDoor(session, forms));
        ASSERT_TRUE(session.PumpUntil(
            [&] { return session.telnetCommands.find(kDoWindowSize) != std::string::npos; },
            kTimeout));
        usleep(c.delay);
        session.Send(c.answer);
        ASSERT_TRUE(
            session.PumpUntil([&] { return CameAfter(session, 0, kFirstScreenText); }, kTimeout));
        session.PumpUntil([] { return false; }, 700); // what else would come
        EXPECT_EQ(Count(session.data, kFirstScreenText), 1u);
        EXPECT_EQ(session.data.size(), kFirstScreenBytes);
    }
}

TEST(CallerSize, ReportAfterManyKeysAtTheNoticeBringsTheScreenBack) {
    appgen_test::TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(StartDoor(session, forms));
    ASSERT_TRUE(
        session.PumpUntil([&] { return CameAfter(session, 0, kFirstScreenText); }, kTimeout));
    std::size_t from = session.data.size();
    session.Send(SizeReport(80, 20));
    ASSERT_TRUE(session.PumpUntil([&] { return CameAfter(session, from, kNoticeText); }, kTimeout));
    from = session.data.size();
    session.Send(std::string(200, 'a'));
    session.Send(SizeReport(80, 25));
    EXPECT_TRUE(
        session.PumpUntil([&] { return CameAfter(session, from, kFirstScreenText); }, kTimeout))
        << "the size report behind the keys was never read";
}

// 200 keys at once at the first page (the keyboard buffer empty, one read takes them all), then
// a size report: the report is taken at once and only the 64 keys the buffer holds with it.
// The first 64 fill the name field, the rest would rub it out again.
TEST(CallerSize, ReportAfterManyKeysAtAPageIsTakenAndTheKeysBeyondTheBufferDropped) {
    constexpr int kBufferKeys = kKeyboardBufferSize;
    appgen_test::KeyScript taken;
    for (int key = 0; key < kBufferKeys; ++key) taken.type("a");
    appgen_test::KeyScript typed = taken;
    for (int key = kBufferKeys; key < 200; ++key) typed.type("\b");
    const TextScreen expected = test::HeadlessScreen(taken);
    ASSERT_NE(test::HeadlessScreen(typed).cells, expected.cells) << "the drop would not show";
    struct Case {
        std::string_view name;
        int rows;    // reported with 80 columns
        bool notice; // the report brings the notice (else the screen drawn again)
    };
    const Case cases[] = {
        {"grows to 80x30", 30, false},
        {"shrinks to 80x20", 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appgen_test::TempFolder forms;
        CallerSession session;
        ASSERT_TRUE(StartDoor(session, forms));
        ASSERT_TRUE(
            session.PumpUntil([&] { return CameAfter(session, 0, kFirstScreenText); }, kTimeout));
        const std::size_t from = session.data.size();
        session.Send(test::TerminalBytes(typed.keys) + SizeReport(80, c.rows));
        const std::string_view answer = c.notice ? kNoticeText : kFirstScreenText;
        ASSERT_TRUE(session.PumpUntil([&] { return CameAfter(session, from, answer); }, kTimeout))
            << "the size report behind the keys was not taken";
        if (!c.notice) {
            session.PumpUntil([&] { return session.model.Compare(expected).empty(); }, kTimeout);
            EXPECT_EQ(session.model.Compare(expected), "");
            continue;
        }
        const std::size_t noticeAt = session.data.size();
        session.Send(SizeReport(80, 25));
        ASSERT_TRUE(session.PumpUntil(
            [&] { return CameAfter(session, noticeAt, kFirstScreenText); }, kTimeout));
        session.PumpUntil([&] { return session.model.Compare(expected).empty(); }, kTimeout);
        EXPECT_EQ(session.model.Compare(expected), "");
    }
}

} // namespace
} // namespace pc
