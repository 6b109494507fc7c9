// appgen as a telnet service on a socket pair, waiting at its first screen, with a display in
// the environment: a caller's run maps no display or audio library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "caller_session.h"
#include "tests/support/maps_probe.h"

namespace pc::test {
namespace {

constexpr int kTimeout = 10'000;

TEST(BbsMaps, TelnetCallerAtTheFirstScreenMapsNoDisplayOrAudioLibrary) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavik-bbs-maps-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("DISPLAY", ":0", 1);
    CallerSession caller;
    ASSERT_TRUE(caller.Start(TAVIK_APPGEN, Link::StandardStreams, {"--telnet"}, folder.string()));
    ASSERT_TRUE(caller.PumpUntil([&] { return caller.data.size() > 1000; }, kTimeout));
    const std::string maps = ReadMaps(caller.Pid());
    unsetenv("DISPLAY");
    ASSERT_NE(maps.find("appgen"), std::string::npos) << "no maps of the running program";
    EXPECT_EQ(DisplayLibraries(maps), std::vector<std::string>{});
    caller.HangUp();
    EXPECT_TRUE(caller.WaitForExit(kTimeout));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pc::test
