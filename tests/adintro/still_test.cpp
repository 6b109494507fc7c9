// The still path end to end: the adintro binary with --screenshot writes a 320x200 indexed
// PNG whose pixels are the frame buffer after N passes and whose palette is the DAC's, each
// 6-bit level v as (v << 2) | (v >> 4); to standard output too; whole or not at all. Bad
// arguments give exit status 2.
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "intro_fixture.h"
#include "platform/kit/still_png.h"
#include "tests/support/png_image.h"

namespace adintro_test {
namespace {

using pc::test::PngImage;
using pc::test::ReadPng;

// Runs the program (after `prefix`, e.g. a limit) with the arguments; standard output goes to
// /dev/null unless the arguments redirect it.
int RunAdintro(const std::string& arguments, const std::string& prefix = "") {
    const std::string command = prefix + "'" + ADINTRO_BINARY + "' " + arguments + " 2>/dev/null" +
                                (arguments.find('>') == std::string::npos ? " >/dev/null" : "");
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

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A still is whole or not there: "-" writes it to standard output, byte for byte what a file
// gets; a write that fails (a file size limit here, a full disk alike) leaves the name as it
// was and no partial or temporary file beside it.
TEST(StillFileTest, WholeOrNotThere) {
    char folderName[] = "/tmp/adintro-still-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const std::string still = folder + "/still.png";
    const std::string arguments = " --passes 5 --clock 01:02:03.04";
    ASSERT_EQ(RunAdintro("--screenshot " + still + arguments), 0);
    ASSERT_EQ(RunAdintro("--screenshot -" + arguments + " >" + folder + "/out.png"), 0);
    EXPECT_EQ(FileText(folder + "/out.png"), FileText(still));
    std::remove((folder + "/out.png").c_str());

    if (access("/usr/bin/prlimit", X_OK) == 0) {
        { std::ofstream(still) << "the still of last week"; }
        EXPECT_EQ(RunAdintro("--screenshot " + still + arguments, "/usr/bin/prlimit --fsize=1000 "),
                  1);
        EXPECT_EQ(FileText(still), "the still of last week");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 1u) << "a partial or temporary file was left";
    }
    std::filesystem::remove_all(folder);
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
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
