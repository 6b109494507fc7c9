// What the runs that end at once map: --help, --version, the stills of both programs and
// appgen --read must map no display or audio library (only a window needs them). Each run gets the
// maps probe preloaded (tavik_maps_at_exit), which copies its memory maps to a file as it exits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/maps_probe.h"

namespace pc::test {
namespace {

struct Case {
    const char* program;
    std::string arguments; // in the run's own folder
    int status = 0;
};

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

TEST(ProgramMaps, RunsThatEndAtOnceMapNoDisplayOrAudioLibrary) {
    const Case kCases[] = {
        {TAVIK_APPGEN, "--help"},
        {TAVIK_APPGEN, "--version"},
        {TAVIK_APPGEN, "--screenshot=still.png --keys=keys"},
        {TAVIK_APPGEN, "--read --json keys", 2}, // refused: no form, but read
        {TAVIK_ADINTRO, "--help"},
        {TAVIK_ADINTRO, "--version"},
        {TAVIK_ADINTRO, "--screenshot=still.png --passes=2"},
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavik-maps-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::FILE* keys = std::fopen((folder / "keys").c_str(), "w");
    ASSERT_NE(keys, nullptr);
    std::fputs("QUILL.APP\r", keys);
    std::fclose(keys);
    const std::string mapsFile = (folder / "maps").string();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        std::filesystem::remove(mapsFile);
        // A sanitizer runtime must come first among the libraries unless told otherwise.
        const std::string command =
            "cd " + Quoted(folder.string()) +
            " && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + Quoted(TAVIK_MAPS_AT_EXIT) +
            " " + kMapsFileVariable + "=" + Quoted(mapsFile) + " DISPLAY=:0 " + Quoted(c.program) +
            " " + c.arguments + " >/dev/null 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << "status " << status;
        const std::string maps = ReadWhole(mapsFile);
        ASSERT_NE(maps.find(std::filesystem::path(c.program).filename().string()),
                  std::string::npos)
            << "no maps were kept at exit";
        EXPECT_EQ(DisplayLibraries(maps), std::vector<std::string>{});
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pc::test
