// appgen --screenshot on a file of key bytes: the PNG is the text renderer's picture of the
// screen the same keys give on the headless host, and a run the keys leave unfinished leaves
// no form behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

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

std::array<std::uint8_t, pc::kTextPictureBytes> HeadlessPicture(const KeyScript& script) {
    TempFolder folder;
    const appgen_test::RunResult run = appgen_test::RunAppgen(script, folder.fd());
    std::array<std::uint8_t, pc::kTextPictureBytes> picture{};
    pc::RenderTextScreen(run.machine->text, 0, picture);
    return picture;
}

// A pause (CSI = N w) in the key file is time in which no byte comes: an ESC before it
// settles as Escape, so ESC pause q is Escape then q, where ESC q is Alt+Q. On the file-name
// page Escape and Alt+Q type nothing, and q types a q.
TEST(AppgenScreenshot, APauseLetsAnEscapeStandAlone) {
    const pc::Keystroke escape{pc::ascii::kEscape, pc::scan::kEscape};
    const pc::Keystroke altQ{pc::key::kExtended, pc::scan::kLetters['q' - 'a']};
    KeyScript escapeThenQ;
    escapeThenQ.keys = {escape};
    escapeThenQ.type("q");
    KeyScript altOnly;
    altOnly.keys = {altQ};
    KeyScript typed;
    typed.type("AB");
    const auto escapeQPicture = HeadlessPicture(escapeThenQ);
    const auto altQPicture = HeadlessPicture(altOnly);
    ASSERT_NE(escapeQPicture, altQPicture);
    const auto typedPicture = HeadlessPicture(typed);
    struct Case {
        std::string_view keys;
        const std::array<std::uint8_t, pc::kTextPictureBytes>* expected;
    };
    const Case cases[] = {
        {"\x1b\x1b[=100wq", &escapeQPicture},
        {"\x1bq", &altQPicture},
        {"\x1b\x1b[=40wq", &escapeQPicture}, // exactly the decoder's window: it has run out
        {"\x1b\x1b[=39wq", &altQPicture},
        {"\x1b\x1b[=1w\x1b[=99wq", &escapeQPicture}, // two pauses add up
        {"A\x1b[=100wB", &typedPicture},             // a pause between letters is no key
        {"\x1b[=100w", &altQPicture},                // nor is a pause alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.keys)));
        TempFolder folder;
        { std::ofstream(folder.file("keys"), std::ios::binary) << c.keys; }
        ASSERT_EQ(RunIn(folder, "--screenshot s.png --keys keys"), 0);
        pc::test::PngImage image;
        ASSERT_TRUE(pc::test::ReadPng(folder.file("s.png"), image));
        const auto& expected = *c.expected;
        ASSERT_EQ(image.pixels.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels.begin()));
    }
}

TEST(AppgenScreenshot, RefusesWhatItCannotDo) {
    TempFolder folder;
    EXPECT_EQ(RunIn(folder, "--screenshot a.png"), 2);
    EXPECT_EQ(RunIn(folder, "--keys k"), 2);
    EXPECT_EQ(RunIn(folder, "--screenshot a.png --keys missing"), 2);
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

} // namespace
