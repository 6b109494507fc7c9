// A board's logo in the terminal view: the real program on a pseudo-terminal, read back by
// libvterm, shows the logo's colour where the logo lies (the built-in logo has no such colour),
// and Escape still ends it as usual.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "png_fixture.h"
#include "tests/support/pty_harness.h"

namespace adintro_test {
namespace {

constexpr int kTimeout = 10'000;
constexpr std::uint32_t kMagenta = 0xFF00FF; // DAC (63,0,63), spread to 8 bits

[[maybe_unused]] bool Magenta(const pc::test::ViewColour& colour) {
    return !colour.isDefault && colour.rgb == kMagenta;
}

TEST(BoardTerminalTest, OwnLogoReachesTheTerminal) {
#if !defined(TAVIK_HAVE_PIXEL_TERMINAL)
    GTEST_SKIP() << "built without the pixel terminal host (TAVIK_HOST_PIXEL_TERMINAL=OFF)";
#else
    PngPicture picture{320, 10, PNG_COLOR_TYPE_RGB, {}, {}, {}};
    for (int pixel = 0; pixel < 320 * 10; ++pixel)
        picture.pixels.insert(picture.pixels.end(), {255, 0, 255});
    const std::vector<std::uint8_t> png = MakePng(picture);
    char name[] = "/tmp/adintro-terminal-logo-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, png.data(), png.size()), static_cast<ssize_t>(png.size()));
    close(descriptor);

    pc::test::PtySession session(320, 100);
    START_OR_SKIP(session, ADINTRO_BINARY, {"--terminal", "--color=24bit", "--logo", name},
                  {"DISPLAY", "WAYLAND_DISPLAY"});
    // Cell row 25 holds frame rows 50 and 51: logo rows 1 and 2.
    const auto logoShown = [&] {
        for (const int column : {0, 160, 319}) {
            const pc::test::ViewCell cell = session.view.Cell(column, 25);
            if (!Magenta(cell.foreground) && !Magenta(cell.background)) return false;
        }
        return true;
    };
    EXPECT_TRUE(session.PumpUntil(logoShown, kTimeout));
    EXPECT_FALSE(Magenta(session.view.Cell(160, 40).background)) << "below the logo's 10 rows";
    session.Send("\x1b");
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 0);
    std::remove(name);
#endif
}

} // namespace
} // namespace adintro_test
