// The still path end to end: the adintro binary with --screenshot writes a 320x200 indexed
// PNG whose pixels are the frame buffer after N passes and whose palette is the DAC's, each
// 6-bit level v as (v << 2) | (v >> 4). Bad arguments give exit status 2.
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intro_fixture.h"
#include "platform/kit/still_png.h"
#include "tests/support/png_image.h"

namespace adintro_test {
namespace {

using pc::test::PngImage;
using pc::test::ReadPng;

int RunAdintro(const std::string& arguments) {
    const std::string command =
        std::string("'") + ADINTRO_BINARY + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StillTest : public IntroTest {};

TEST_F(StillTest, ScreenshotWritesTheFrameAfterNPasses) {
    struct Case {
        int passes;
        const char* clock;
        pc::DosTime time;
    };
    const Case kCases[] = {{0, "12:34:56.78", {12, 34, 56, 78}}, {37, "07:05:00.01", {7, 5, 0, 1}}};
    for (const Case& c : kCases) {
        const std::string path = "adintro_still_" + std::to_string(c.passes) + ".png";
        std::remove(path.c_str());
        ASSERT_EQ(RunAdintro("--screenshot " + path + " --passes " + std::to_string(c.passes) +
                             " --clock " + c.clock),
                  0);
        PngImage image;
        ASSERT_TRUE(ReadPng(path, image)) << path;
        EXPECT_EQ(image.width, 320);
        EXPECT_EQ(image.height, 200);
        EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(image.bitDepth, 8);
        ASSERT_EQ(image.palette.size(), 256u);

        SetUp();
        host->SetClock(c.time);
        adintro::RunIntroPasses(c.passes);
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(),
                               machine->vga.frameBuffer.begin(), machine->vga.frameBuffer.end()));
        for (std::size_t i = 0; i < 256; ++i) {
            const auto level = [&](int k) {
                return machine->vga.dac[3 * i + static_cast<std::size_t>(k)];
            };
            ASSERT_EQ(image.palette[i].red, (level(0) << 2) | (level(0) >> 4)) << "entry " << i;
            ASSERT_EQ(image.palette[i].green, (level(1) << 2) | (level(1) >> 4)) << "entry " << i;
            ASSERT_EQ(image.palette[i].blue, (level(2) << 2) | (level(2) >> 4)) << "entry " << i;
        }
        EXPECT_EQ(image.palette[31].red, 182); // the brightest star shade, 45
        EXPECT_EQ(image.palette[0].green, 0);
    }
}

TEST(StillArgumentsTest, BadArgumentsExitWithStatus2) {
    for (const char* arguments :
         {"--bogus", "--screenshot", "--screenshot x.png --passes -1",
          "--screenshot x.png --passes many", "--screenshot x.png --clock 25:00:00.00",
          "--screenshot x.png --clock 12:00", "--passes 3", "--window --terminal",
          "--screenshot x.png extra"}) {
        EXPECT_EQ(RunAdintro(arguments), 2) << arguments;
    }
    EXPECT_EQ(RunAdintro("--help"), 0);
    EXPECT_EQ(RunAdintro("--version"), 0);
    EXPECT_NE(RunAdintro("--screenshot /nonexistent-folder/x.png"), 0);
}

} // namespace
} // namespace adintro_test
