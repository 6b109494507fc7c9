// The window host without a loadable SDL2: a libSDL2-2.0.so.0 that is no library, first on
// the library path, is the one-line reason of --window in both programs, and adintro's
// automatic choice goes on to the terminal: without one both reasons are told, on a
// pseudo-terminal the intro runs there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/pty_harness.h"

namespace {

struct Case {
    std::string program;
    std::string arguments;
    std::string firstLine;  // its start: standard output and error together
    std::string secondLine; // its start; "" for no second line
};

std::string RunShell(const std::string& command, int& status) {
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
    status = pclose(pipe);
    return output;
}

// What comes after the window's reason: the pixel terminal's, where it is built.
#if defined(TAVIK_TEST_PIXEL_TERMINAL)
constexpr const char* kTerminalLine = "adintro: no terminal: ";
#else
constexpr const char* kTerminalLine = "";
#endif

// A folder whose libSDL2-2.0.so.0 is no library.
std::filesystem::path BrokenSdlFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavik-no-sdl-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "libSDL2-2.0.so.0") << "not a library\n";
    return folder;
}

TEST(WindowLibrary, NoLoadableSdlIsTheReasonAndTheTerminalIsTriedNext) {
    const std::filesystem::path folder = BrokenSdlFolder();
    const std::string reason = "cannot open a window: cannot load libSDL2-2.0.so.0: ";
    const Case kCases[] = {
        {TAVIK_APPGEN, "--window", "appgen: " + reason, ""},
        {TAVIK_ADINTRO, "--window", "adintro: no window: " + reason, ""},
        {TAVIK_ADINTRO, "", "adintro: no window: " + reason, kTerminalLine},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.program + " " + c.arguments);
        int status = -1;
        const std::string output =
            RunShell("LD_LIBRARY_PATH='" + folder.string() + "' DISPLAY=:0 '" + c.program + "' " +
                         c.arguments + " 2>&1 </dev/null",
                     status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
        const std::size_t firstEnd = std::min(output.find('\n'), output.size());
        const std::string second = output.substr(std::min(firstEnd + 1, output.size()));
        EXPECT_EQ(output.substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(second.substr(0, c.secondLine.size()), c.secondLine);
        if (c.secondLine.empty()) {
            EXPECT_EQ(second, "");
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(WindowLibrary, NoLoadableSdlLeavesTheIntroToThePixelTerminal) {
#if defined(TAVIK_TEST_PIXEL_TERMINAL)
    const std::filesystem::path folder = BrokenSdlFolder();
    pc::test::PtySession session(160, 50);
    START_OR_SKIP(session, TAVIK_ADINTRO, {},
                  {"DISPLAY=:0", "COLORTERM=truecolor", "LD_LIBRARY_PATH=" + folder.string()});
    EXPECT_TRUE(session.PumpUntil([&] { return session.Output().size() > 10000; }, 10'000))
        << "the intro did not start on the terminal: " << session.Output().substr(0, 200);
    session.Send("\x1b");
    EXPECT_TRUE(session.WaitForExit(10'000));
    EXPECT_EQ(session.exitCode, 0);
    std::filesystem::remove_all(folder);
#else
    GTEST_SKIP() << "built without the pixel terminal host (TAVIK_HOST_PIXEL_TERMINAL=OFF)";
#endif
}

} // namespace
