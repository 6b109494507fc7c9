// appgen --screenshot on a file of key bytes: the PNG is the text renderer's picture of the
// screen the same keys give on the headless host, and a run the keys leave unfinished leaves
// no form behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/kit/screen_encoder.h"
#include "platform/kit/text_renderer.h"
#include "tests/appgen/appgen_run.h"
#include "tests/support/png_image.h"

namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;

int RunIn(const TempFolder& folder, const std::string& arguments) {
    const std::string command =
        "cd '" + folder.path() + "' && '" + TAVIK_APPGEN + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppgenScreenshot, IsTheRenderedScreenOfTheSameKeys) {
    TempFolder folder;
    std::string bytes = "QUILL.APP\r";
    bytes += std::string(20, '\r');
    bytes += "\x1b[B\x1b[B"; // Down, Down in the main menu
    { std::ofstream(folder.file("keys"), std::ios::binary) << bytes; }
    ASSERT_EQ(RunIn(folder, "--screenshot menu.png --keys keys"), 0);

    KeyScript script;
    script.type("QUILL.APP").enter(21).ext(appgen_test::kDown, 2);
    TempFolder headless;
    const appgen_test::RunResult run = appgen_test::RunAppgen(script, headless.fd());
    std::array<std::uint8_t, pc::kTextPictureBytes> expected{};
    pc::RenderTextScreen(run.machine->text, 0, expected);

    pc::test::PngImage image;
    ASSERT_TRUE(pc::test::ReadPng(folder.file("menu.png"), image));
    ASSERT_EQ(image.width, pc::kTextPictureWidth);
    ASSERT_EQ(image.height, pc::kTextPictureHeight);
    ASSERT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels.begin()));
    ASSERT_GE(image.palette.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(image.palette[i].red, pc::kTextPalette[i].red) << i;
        EXPECT_EQ(image.palette[i].green, pc::kTextPalette[i].green) << i;
        EXPECT_EQ(image.palette[i].blue, pc::kTextPalette[i].blue) << i;
    }
    // the run stopped in the menu: its temporary form is gone, nothing took the name
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"keys", "menu.png"}));
}

TEST(AppgenScreenshot, RefusesWhatItCannotDo) {
    TempFolder folder;
    EXPECT_EQ(RunIn(folder, "--screenshot a.png"), 2);
    EXPECT_EQ(RunIn(folder, "--keys k"), 2);
    EXPECT_EQ(RunIn(folder, "--screenshot a.png --keys missing"), 2);
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

} // namespace
