// The maps probe's reading of /proc/PID/maps lines: which mapped files count as display or
// audio libraries, each path once.
#include <gtest/gtest.h>

#include "maps_probe.h"

namespace pc::test {
namespace {

TEST(MapsProbe, FindsDisplayAndAudioLibrariesOnly) {
    constexpr std::string_view kMaps =
        "55d0c000-55d0d000 r--p 00000000 08:01 1 /usr/bin/appgen\n"
        "7f00-7f01 r--p 00000000 08:01 2 /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.2600.5\n"
        "7f01-7f02 r-xp 00001000 08:01 2 /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.2600.5\n"
        "7f02-7f03 r--p 00000000 08:01 3 /usr/lib/x86_64-linux-gnu/libX11.so.6.4.0\n"
        "7f03-7f04 r--p 00000000 08:01 4 /usr/lib/x86_64-linux-gnu/libxcb-shm.so.0\n"
        "7f04-7f05 r--p 00000000 08:01 5 /usr/lib/x86_64-linux-gnu/libwayland-client.so.0\n"
        "7f05-7f06 r--p 00000000 08:01 6 /usr/lib/x86_64-linux-gnu/pulseaudio/libpulsecommon.so\n"
        "7f06-7f07 r--p 00000000 08:01 7 /usr/lib/x86_64-linux-gnu/libasound.so.2\n"
        "7f07-7f08 r--p 00000000 08:01 8 /usr/lib/x86_64-linux-gnu/libpng16.so.16\n"
        "7f08-7f09 r--p 00000000 08:01 9 /usr/lib/x86_64-linux-gnu/libstdc++.so.6\n"
        "7f09-7f0a rw-p 00000000 00:00 0 [heap]\n"
        "7f0a-7f0b rw-p 00000000 00:00 0\n";
    const std::vector<std::string> expected = {
        "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.2600.5",
        "/usr/lib/x86_64-linux-gnu/libX11.so.6.4.0",
        "/usr/lib/x86_64-linux-gnu/libxcb-shm.so.0",
        "/usr/lib/x86_64-linux-gnu/libwayland-client.so.0",
        "/usr/lib/x86_64-linux-gnu/pulseaudio/libpulsecommon.so",
        "/usr/lib/x86_64-linux-gnu/libasound.so.2",
    };
    EXPECT_EQ(DisplayLibraries(kMaps), expected);
}

} // namespace
} // namespace pc::test
