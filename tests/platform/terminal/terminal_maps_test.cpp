// appgen on a pseudo-terminal, at its first screen, with a display in the environment: the
// terminal host maps no display or audio library.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/maps_probe.h"
#include "tests/support/pty_harness.h"

namespace pc::test {
namespace {

constexpr int kTimeout = 10'000;

TEST(TerminalMaps, AppgenAtItsFirstScreenMapsNoDisplayOrAudioLibrary) {
    PtySession session(80, 25);
    START_OR_SKIP(session, TAVIK_APPGEN, {}, {"DISPLAY=:0"});
    ASSERT_TRUE(session.PumpUntil([&] { return !session.view.RowText(0).empty(); }, kTimeout));
    session.Settle();
    const std::string maps = ReadMaps(session.ProgramPid());
    ASSERT_NE(maps.find("appgen"), std::string::npos) << "no maps of the running program";
    EXPECT_EQ(DisplayLibraries(maps), std::vector<std::string>{});
}

} // namespace
} // namespace pc::test
