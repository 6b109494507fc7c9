// adintro --terminal on a pseudo-terminal while the intro runs, with a display in the
// environment: the pixel terminal host maps no display or audio library.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/maps_probe.h"
#include "tests/support/pty_harness.h"

namespace pc::test {
namespace {

constexpr int kTimeout = 10'000;

TEST(PixelTerminalMaps, IntroOnTheTerminalMapsNoDisplayOrAudioLibrary) {
    PtySession session(160, 50);
    START_OR_SKIP(session, WINDOW_TEST_ADINTRO_PATH, {"--terminal"},
                  {"DISPLAY=:0", "COLORTERM=truecolor"});
    ASSERT_TRUE(session.PumpUntil([&] { return session.Output().size() > 1000; }, kTimeout));
    const std::string maps = ReadMaps(session.ProgramPid());
    ASSERT_NE(maps.find("adintro"), std::string::npos) << "no maps of the running program";
    EXPECT_EQ(DisplayLibraries(maps), std::vector<std::string>{});
}

} // namespace
} // namespace pc::test
