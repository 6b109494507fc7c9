// A caller's window size reports (telnet NAWS) over a real door connection: a report is read
// however many keys were typed at the size notice, so the screen comes back when the window
// grows; keys beyond the keyboard buffer are dropped there, as the BIOS dropped them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"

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

bool CameAfter(const CallerSession& session, std::size_t from, std::string_view text) {
    return session.data.find(text, from) != std::string::npos;
}

TEST(CallerSize, ReportAfterManyKeysAtTheNoticeBringsTheScreenBack) {
    appgen_test::TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(session.Start(kAppgen, Link::DoorSocket, {"--forms", forms.path()}, forms.path()));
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

} // namespace
} // namespace pc
