// The still path end to end: the adintro binary with --screenshot writes a 320x200 indexed
// PNG whose pixels are the frame buffer after N passes and whose palette is the DAC's, each
// 6-bit level v as (v << 2) | (v >> 4). Bad arguments give exit status 2.
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adintro/still_png.h"
#include "intro_fixture.h"

namespace adintro_test {
namespace {

struct PngImage {
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;
};

bool ReadPng(const std::string& path, PngImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.colourType = png_get_color_type(png, info);
        image.bitDepth = png_get_bit_depth(png, info);
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) != 0)
            image.palette.assign(palette, palette + entries);
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < image.height; ++y) {
            image.pixels.insert(image.pixels.end(), rows[y], rows[y] + image.width);
        }
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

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
