// The window host as a person sees it: the real program in a window under a virtual X
// server, its picture grabbed from the server and compared with the headless frame scaled,
// then ended with Escape typed by xdotool or by closing the window.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/window/window_frame.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_programs.h"
#include "tests/support/virtual_screen.h"

namespace {

using namespace std::chrono_literals;

// Room for the 960x720 start size and a wider window beside it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

void WritePpm(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
              int height) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    for (const std::uint32_t pixel : pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                             static_cast<char>(pixel)};
        file.write(rgb, 3);
    }
}

// The frame as the host draws it for this window size, and which view pixels come only from
// static pixels of the frame.
struct ExpectedPicture {
    std::vector<std::uint32_t> pixels;
    std::vector<bool> comparable;
    int comparableCount = 0;
};

ExpectedPicture Expect(const pc::Vga& frame, int width, int height) {
    ExpectedPicture expected;
    expected.pixels.assign(static_cast<std::size_t>(width * height), 0);
    expected.comparable.assign(expected.pixels.size(), false);
    auto window = std::make_unique<pc::WindowFrame>();
    pc::ResizeWindowFrame(*window, width, height, pc::PixelLayout{16, 8, 0});
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    pc::RenderWindowFrame(*window, frame, reinterpret_cast<std::uint8_t*>(expected.pixels.data()),
                          width * 4, rects);
    const pc::ViewRect view = window->view;
    for (int y = 0; y < view.height; ++y) {
        const pc::FrameSample row = window->rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < view.width; ++x) {
            const pc::FrameSample column = window->columns[static_cast<std::size_t>(x)];
            const bool still = screen_programs::StaticPixel(frame, column.first, row.first) &&
                               screen_programs::StaticPixel(frame, column.second, row.first) &&
                               screen_programs::StaticPixel(frame, column.first, row.second) &&
                               screen_programs::StaticPixel(frame, column.second, row.second);
            expected.comparable[static_cast<std::size_t>((view.y + y) * width + view.x + x)] =
                still;
            expected.comparableCount += still ? 1 : 0;
        }
    }
    return expected;
}

int CountMismatches(const ExpectedPicture& expected, const std::vector<std::uint32_t>& shown) {
    if (shown.size() != expected.pixels.size()) return -1;
    int mismatches = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (expected.comparable[i] && shown[i] != expected.pixels[i]) ++mismatches;
    return mismatches;
}

class WindowScreen : public ::testing::TestWithParam<screen_programs::Program> {
  protected:
    void SetUp() override {
        std::string reason;
        if (!screen_.Start(kScreenWidth, kScreenHeight, reason)) GTEST_SKIP() << reason;
    }

    child_process::Child Launch(const std::string& option) {
        return child_process::Spawn(
            {GetParam().path, option},
            {{"DISPLAY", screen_.Name()}, {"COLORTERM", ""}, {"SDL_VIDEODRIVER", ""}});
    }

    void ExpectCredit(child_process::Child& child) {
        int status = 0;
        std::string output;
        std::string errors;
        ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors))
            << "still running after the end was asked";
        child_process::CloseChild(child);
        ASSERT_TRUE(WIFEXITED(status)) << errors;
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_EQ(child_process::StripEscapes(output), GetParam().credit + "\r\n");
        EXPECT_TRUE(output.ends_with("\x1b[0m\r\n")) << output;
    }

    // Grabs until the static part of the picture matches the headless frame drawn for the
    // window's size (or 10 s pass); on a mismatch the two images go next to the test.
    void ExpectLogoShown(virtual_screen::WindowId window, const std::string& when) {
        std::vector<std::uint32_t> shown;
        std::optional<ExpectedPicture> expected;
        int mismatches = -1;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (mismatches != 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            shown = screen_.Grab(window, lastWidth_, lastHeight_);
            if (!expected || expected->pixels.size() != shown.size())
                expected = Expect(GetParam().frame, lastWidth_, lastHeight_);
            mismatches = CountMismatches(*expected, shown);
        }
        ASSERT_TRUE(expected.has_value());
        EXPECT_GT(expected->comparableCount, lastWidth_ * lastHeight_ / 5) << when;
        if (mismatches != 0) {
            const std::string stem = GetParam().name + "_window_" + when;
            WritePpm(stem + "_shown.ppm", shown, lastWidth_, lastHeight_);
            WritePpm(stem + "_expected.ppm", expected->pixels, lastWidth_, lastHeight_);
        }
        EXPECT_EQ(mismatches, 0) << when << ": logo pixels differ; see " << GetParam().name
                                 << "_window_" << when << "_*.ppm";
    }

    // Runs xdotool on the virtual screen; "%w" in the arguments is the window.
    bool XdoTool(const std::string& xdotool, virtual_screen::WindowId window,
                 std::string arguments) {
        for (std::size_t at = arguments.find("%w"); at != std::string::npos;
             at = arguments.find("%w"))
            arguments.replace(at, 2, std::to_string(window));
        const std::string command =
            "DISPLAY=" + screen_.Name() + " " + xdotool + " " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    virtual_screen::VirtualScreen screen_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

TEST_P(WindowScreen, ShowsTheLogoScaledAndEndsWithEscape) {
    const std::string xdotool = child_process::FindOnPath("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    child_process::Child child = Launch(GetParam().windowOption);
    const virtual_screen::WindowId window = screen_.WaitForWindow("Tavik", 10s);
    ASSERT_NE(window, 0u) << "no window appeared";

    ExpectLogoShown(window, "start");
    EXPECT_EQ(lastWidth_, 960);
    EXPECT_EQ(lastHeight_, 720);

    EXPECT_TRUE(XdoTool(xdotool, window, "windowfocus --sync %w key Escape"));
    ExpectCredit(child);
}

TEST_P(WindowScreen, ResizedWindowIsLetterboxedAndHostKeysStayWithTheHost) {
    const std::string xdotool = child_process::FindOnPath("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    child_process::Child child = Launch(GetParam().windowOption);
    const virtual_screen::WindowId window = screen_.WaitForWindow("Tavik", 10s);
    ASSERT_NE(window, 0u) << "no window appeared";
    ExpectLogoShown(window, "start");
    EXPECT_TRUE(XdoTool(xdotool, window, "windowsize --sync %w 1000 600"));
    ExpectLogoShown(window, "resized");
    EXPECT_EQ(lastWidth_, 1000);
    EXPECT_EQ(lastHeight_, 600);
    // Full screen and back, twice over, and the program goes on. (Xvfb has no window
    // manager to carry out a full-screen request, so the picture is not checked here.)
    EXPECT_TRUE(XdoTool(xdotool, window,
                        "windowfocus --sync %w key F11 sleep 0.3 key F11 sleep 0.3 "
                        "key alt+Return sleep 0.3 key alt+Return sleep 0.3"));
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "a host key ended the program";
    EXPECT_TRUE(XdoTool(xdotool, window, "windowfocus --sync %w key Escape"));
    ExpectCredit(child);
}

// Closing the window ends the program as Escape does; so does another X client destroying it.
TEST_P(WindowScreen, ClosingTheWindowEndsItLikeEscape) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed by another client" : "closed");
        child_process::Child child = Launch(GetParam().windowOption);
        const virtual_screen::WindowId window = screen_.WaitForWindow("Tavik", 10s);
        ASSERT_NE(window, 0u) << "no window appeared";
        std::this_thread::sleep_for(200ms);
        if (destroyed) {
            screen_.Destroy(window);
        } else {
            screen_.Close(window);
        }
        ExpectCredit(child);
        std::this_thread::sleep_for(100ms); // the server drops the window of a gone client
    }
}

// SIGINT and SIGTERM end the window host as they end the terminal hosts: by the signal itself
// (its default action), with no credit line.
TEST_P(WindowScreen, InterruptAndTerminateEndTheProgramByTheSignal) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        child_process::Child child = Launch(GetParam().windowOption);
        ASSERT_NE(screen_.WaitForWindow("Tavik", 10s), 0u) << "no window appeared";
        kill(child.pid, signal);
        int status = 0;
        std::string output;
        std::string errors;
        ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors));
        child_process::CloseChild(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << errors;
        EXPECT_EQ(output, "");
        std::this_thread::sleep_for(100ms); // the server drops the window of a gone client
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowScreen, ::testing::ValuesIn(screen_programs::Programs()),
                         [](const ::testing::TestParamInfo<screen_programs::Program>& program) {
                             return program.param.name;
                         });

TEST(WindowHostRefusal, NoDisplayOrAnInvisibleDriverGivesAOneLineReason) {
    const struct {
        const char* name;
        child_process::Environment environment;
        const char* reason;
    } cases[] = {
        {"no display",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}},
         "cannot open a window: "},
        {"offscreen driver", {{"SDL_VIDEODRIVER", "offscreen"}}, "'offscreen' video driver"},
        {"dummy driver", {{"SDL_VIDEODRIVER", "dummy"}}, "'dummy' video driver"},
    };
    for (const auto& c : cases) {
        child_process::Child child =
            child_process::Spawn({WINDOW_TEST_DEMO_PATH, "--window"}, c.environment);
        int status = 0;
        std::string output;
        std::string errors;
        ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors)) << c.name;
        child_process::CloseChild(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.name;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
        EXPECT_EQ(output, "") << c.name;
    }
}

} // namespace
