// The window host as a person sees it: the real program in a window under a virtual X
// server, its picture grabbed from the server and compared with the headless frame scaled,
// then ended with Escape typed by xdotool or by closing the window. With a terminal on its
// output the credit goes there; without one the intro's window holds its text screen. Full
// screen on a bare server and under openbox, uncropped and back; Alt+027 as Escape; and the
// intro with a board's own logo and message.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "adintro/board_assets.h"
#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/window/window_frame.h"
#include "tests/adintro/png_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_programs.h"
#include "window_screen.h"

namespace {

using namespace std::chrono_literals;
using window_screen::ExpectedPicture;

// The frame as the host draws it for this window size, and which view pixels come only from
// static pixels of the frame.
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

class WindowScreen : public ::testing::TestWithParam<screen_programs::Program> {
  protected:
    void SetUp() override {
        std::string reason;
        if (!session_.Start(reason)) GTEST_SKIP() << reason;
    }

    child_process::Child Launch(child_process::Output output = child_process::Output::Terminal) {
        return child_process::Spawn(
            {GetParam().path, GetParam().windowOption},
            {{"DISPLAY", session_.Display()}, {"COLORTERM", ""}, {"SDL_VIDEODRIVER", ""}}, output);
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

    // The static part of the picture against the headless frame drawn for the window's size.
    void ExpectLogoShown(virtual_screen::WindowId window, const std::string& when) {
        const pc::Vga& frame = GetParam().frame;
        const int mismatches = session_.ExpectShown(
            window, [&](int width, int height) { return Expect(frame, width, height); },
            GetParam().name + "_window_" + when);
        EXPECT_GT(session_.lastComparable, session_.width * session_.height / 5) << when;
        EXPECT_EQ(mismatches, 0) << when << ": logo pixels differ; see " << GetParam().name
                                 << "_window_" << when << "_*.ppm";
    }

    window_screen::Session session_;
};

TEST_P(WindowScreen, ShowsTheLogoScaledAndEndsWithEscape) {
    if (!session_.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
    child_process::Child child = Launch();
    const virtual_screen::WindowId window = session_.WaitForWindow(GetParam().title, child);
    ASSERT_NE(window, 0u) << "no window appeared";

    ExpectLogoShown(window, "start");
    EXPECT_EQ(session_.width, 960);
    EXPECT_EQ(session_.height, 720);

    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key Escape"));
    ExpectCredit(child);
}

TEST_P(WindowScreen, ResizedWindowIsLetterboxedAndHostKeysStayWithTheHost) {
    if (!session_.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
    child_process::Child child = Launch();
    const virtual_screen::WindowId window = session_.WaitForWindow(GetParam().title, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    ExpectLogoShown(window, "start");
    EXPECT_TRUE(session_.XdoTool(window, "windowsize --sync %w 1000 600"));
    ExpectLogoShown(window, "resized");
    EXPECT_EQ(session_.width, 1000);
    EXPECT_EQ(session_.height, 600);
    // Full screen and back, twice over, and the program goes on (the pictures: IntroFullScreen).
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key F11 sleep 0.3 key F11 sleep "
                                         "0.3 key alt+Return sleep 0.3 key alt+Return sleep 0.3"));
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "a host key ended the program";
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key Escape"));
    ExpectCredit(child);
}

// Closing the window ends the program as Escape does; so does another X client destroying it.
TEST_P(WindowScreen, ClosingTheWindowEndsItLikeEscape) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed by another client" : "closed");
        child_process::Child child = Launch();
        const virtual_screen::WindowId window = session_.WaitForWindow(GetParam().title, child);
        ASSERT_NE(window, 0u) << "no window appeared";
        std::this_thread::sleep_for(200ms);
        if (destroyed) {
            session_.Destroy(window);
        } else {
            session_.Close(window);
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
        child_process::Child child = Launch();
        ASSERT_NE(session_.WaitForWindow(GetParam().title, child), 0u) << "no window appeared";
        ASSERT_GT(child.pid, 0);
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

// The text screen the intro leaves: mode 3, the credit line on the top row.
const pc::TextScreen& IntroExitScreen() {
    static const pc::TextScreen screen = [] {
        auto machine = std::make_unique<pc::Machine>();
        pc::HeadlessHost host(AT_FDCWD);
        host.AddKeystroke({27, 1});
        pc::MachineBinding binding(*machine, host);
        try {
            adintro::RunIntro();
        } catch (const pc::ProcessEnded&) {
        }
        return machine->text;
    }();
    return screen;
}

// Started without a terminal (from a desktop), the intro's window shows the exit screen
// after Escape until a key or a close, then the intro ends with 0 and prints nothing.
TEST(IntroWindowWithoutTerminal, HoldsTheCreditScreenUntilAKeyOrAClose) {
    window_screen::Session session;
    std::string reason;
    if (!session.Start(reason)) GTEST_SKIP() << reason;
    if (!session.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(IntroExitScreen().cells[0], 'A'); // "Art and Coding by: ..."
    for (const std::string_view dismiss : {"key", "close"}) {
        child_process::Child child =
            child_process::Spawn({WINDOW_TEST_ADINTRO_PATH, "--window"},
                                 {{"DISPLAY", session.Display()}, {"SDL_VIDEODRIVER", ""}});
        const virtual_screen::WindowId window = session.WaitForWindow("Tavik: adintro", child);
        ASSERT_NE(window, 0u) << "no window appeared";
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(session.XdoTool(window, "windowfocus --sync %w key Escape"));
        const std::string stem = "adintro_window_exit_" + std::string(dismiss);
        EXPECT_EQ(session.ExpectShown(
                      window,
                      [](int width, int height) {
                          return window_screen::ExpectText(IntroExitScreen(), width, height);
                      },
                      stem),
                  0)
            << dismiss << ": the exit screen differs; see " << stem << "_*.ppm";
        int status = 0;
        EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "ended without a key";
        if (dismiss == "key") {
            EXPECT_TRUE(session.XdoTool(window, "windowfocus --sync %w key space"));
        } else {
            session.Close(window);
        }
        std::string output;
        std::string errors;
        ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors)) << dismiss;
        child_process::CloseChild(child);
        ASSERT_TRUE(WIFEXITED(status)) << dismiss << ": " << errors;
        EXPECT_EQ(WEXITSTATUS(status), 0) << dismiss << ": " << errors;
        EXPECT_EQ(output, "") << dismiss;
    }
}

// The intro's frame after its first pass on the headless host with a board's own logo and
// message read from these files (the built-in ones given back after).
pc::Vga BoardFrame(const std::string& logoPath, const std::string& messagePath) {
    const adintro::LogoBytes logo = adintro::boardLogo;
    const adintro::CountedMessage message = adintro::scrollMessage;
    std::string error;
    EXPECT_TRUE(adintro::LoadLogoFile(logoPath.c_str(), adintro::boardLogo, error)) << error;
    EXPECT_TRUE(adintro::LoadMessageFile(messagePath.c_str(), adintro::scrollMessage, error))
        << error;
    auto machine = std::make_unique<pc::Machine>();
    pc::HeadlessHost host(AT_FDCWD);
    pc::MachineBinding binding(*machine, host);
    adintro::RunIntroPasses(1);
    adintro::boardLogo = logo;
    adintro::scrollMessage = message;
    return machine->vga;
}

// A board's own logo (--logo, a PNG made here: bands of six colours, none black, crossed by a
// diagonal so that a row or column out of place shows) and message (--message): the window
// shows the logo as the renderer draws the headless intro with those files, a frame whose logo
// differs from the built-in one's; Escape ends it with the credit as usual.
TEST(IntroWindowBoardAssets, ShowsTheBoardsOwnLogo) {
    window_screen::Session session;
    std::string reason;
    if (!session.Start(reason)) GTEST_SKIP() << reason;
    if (!session.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
    constexpr std::uint8_t kColours[][3] = {{255, 0, 255}, {0, 170, 255}, {255, 255, 85},
                                            {85, 255, 85}, {255, 85, 0},  {170, 170, 170}};
    adintro_test::PngPicture picture{
        adintro::kLogoWidth, adintro::kLogoHeight, PNG_COLOR_TYPE_RGB, {}, {}, {}};
    for (int y = 0; y < adintro::kLogoHeight; ++y)
        for (int x = 0; x < adintro::kLogoWidth; ++x) {
            const int band = (x / 20 + y / 16 + (x == 2 * y ? 3 : 0)) % 6;
            picture.pixels.insert(picture.pixels.end(), kColours[band], kColours[band] + 3);
        }
    const std::vector<std::uint8_t> png = adintro_test::MakePng(picture);
    ASSERT_FALSE(png.empty());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("adintro-window-board-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string logoPath = folder / "logo.png";
    const std::string messagePath = folder / "message.txt";
    std::ofstream(logoPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(messagePath, std::ios::binary) << "Call the Lantern BBS tonight\n";

    const pc::Vga frame = BoardFrame(logoPath, messagePath);
    const screen_programs::Program builtIn = screen_programs::Intro();
    int differing = 0;
    for (int y = demo::kLogoTop; y <= demo::kLogoBottom; ++y)
        for (int x = 0; x < pc::kGraphicsWidth; ++x) {
            const auto at = static_cast<std::size_t>(y * pc::kGraphicsWidth + x);
            differing += frame.frameBuffer[at] != builtIn.frame.frameBuffer[at] ? 1 : 0;
        }
    EXPECT_GT(differing, adintro::kLogoWidth * adintro::kLogoHeight / 2)
        << "the board's logo is not in the headless frame";

    child_process::Child child = child_process::Spawn(
        {WINDOW_TEST_ADINTRO_PATH, "--window", "--logo", logoPath, "--message", messagePath},
        {{"DISPLAY", session.Display()}, {"COLORTERM", ""}, {"SDL_VIDEODRIVER", ""}},
        child_process::Output::Terminal);
    const virtual_screen::WindowId window = session.WaitForWindow("Tavik: adintro", child);
    ASSERT_NE(window, 0u) << "no window appeared";
    const std::string stem = "adintro_window_board_logo";
    EXPECT_EQ(
        session.ExpectShown(
            window, [&](int width, int height) { return Expect(frame, width, height); }, stem),
        0)
        << "the board's logo pixels differ; see " << stem << "_*.ppm";
    EXPECT_GT(session.lastComparable, session.width * session.height / 5);
    EXPECT_TRUE(session.XdoTool(window, "windowfocus --sync %w key Escape"));
    int status = 0;
    std::string output;
    std::string errors;
    ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors));
    child_process::CloseChild(child);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(child_process::StripEscapes(output), builtIn.credit + "\r\n");
}

// Full screen on a bare X server (the host sizes the window to the display itself) and under
// a window manager (SDL's desktop full screen): the window takes the display's size, the
// frame is scaled into the 4:3 area centred in the window's real size, uncropped (every
// static logo pixel where the renderer puts it for that size, the letterbox black, the
// scroller band drawn), and back in the window the same at the window's size.
class IntroFullScreen : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        std::string reason;
        if (!session_.Start(reason)) GTEST_SKIP() << reason;
        if (!session_.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
        if (GetParam() && !session_.StartWindowManager(reason)) GTEST_SKIP() << reason;
    }

    child_process::Child Launch(const std::string& option) {
        return child_process::Spawn(
            {WINDOW_TEST_ADINTRO_PATH, option},
            {{"DISPLAY", session_.Display()}, {"COLORTERM", ""}, {"SDL_VIDEODRIVER", ""}},
            child_process::Output::Terminal);
    }

    void ExpectShownAt(virtual_screen::WindowId window, int width, int height,
                       const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(session_.WaitForSize(window, width, height)) << "the window's size";
        const std::string stem =
            std::string("adintro_full_screen_") + (GetParam() ? "managed_" : "bare_") + when;
        const pc::Vga& frame = Intro().frame;
        EXPECT_EQ(session_.ExpectShown(
                      window, [&](int w, int h) { return Expect(frame, w, h); }, stem),
                  0)
            << "logo pixels differ; see " << stem << "_*.ppm";
        EXPECT_EQ(session_.width, width);
        EXPECT_EQ(session_.height, height);
        ExpectLetterboxAndScroller(window);
    }

    // Polls until the scroller band shows a lit pixel; the letterbox is black throughout.
    void ExpectLetterboxAndScroller(virtual_screen::WindowId window) {
        int width = 0;
        int height = 0;
        bool lit = false;
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!lit && std::chrono::steady_clock::now() < end) {
            const std::vector<std::uint32_t> shown = session_.Grab(window, width, height);
            const pc::ViewRect view = pc::FitView(width, height);
            EXPECT_EQ(LetterboxPixelsLit(shown, width, height, view), 0);
            const int bandTop = view.y + adintro::kBandFirstRow * view.height / 200;
            const int bandBottom =
                view.y + (adintro::kBandFirstRow + adintro::kBandRows) * view.height / 200;
            for (int y = bandTop; y < bandBottom && !lit; ++y)
                for (int x = view.x; x < view.x + view.width && !lit; ++x)
                    lit = shown[static_cast<std::size_t>(y * width + x)] != 0;
            if (!lit) std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(lit) << "no scroller in rows " << adintro::kBandFirstRow << "+ of the frame";
    }

    static int LetterboxPixelsLit(const std::vector<std::uint32_t>& shown, int width, int height,
                                  const pc::ViewRect& view) {
        int lit = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= view.x && x < view.x + view.width && y >= view.y &&
                                    y < view.y + view.height;
                if (!inside && shown[static_cast<std::size_t>(y * width + x)] != 0) ++lit;
            }
        }
        return lit;
    }

    void ExpectCredit(child_process::Child& child) {
        int status = 0;
        std::string output;
        std::string errors;
        ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors));
        child_process::CloseChild(child);
        ASSERT_TRUE(WIFEXITED(status)) << errors;
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_EQ(child_process::StripEscapes(output), Intro().credit + "\r\n");
    }

    static const screen_programs::Program& Intro() {
        static const screen_programs::Program intro = screen_programs::Intro();
        return intro;
    }

    window_screen::Session session_;
};

TEST_P(IntroFullScreen, F11AndAltEnterFillTheDisplayUncroppedAndComeBack) {
    using window_screen::kScreenHeight;
    using window_screen::kScreenWidth;
    child_process::Child child = Launch("--window");
    const virtual_screen::WindowId window = session_.WaitForWindow("Tavik: adintro", child);
    ASSERT_NE(window, 0u) << "no window appeared";
    ExpectShownAt(window, 960, 720, "start");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key F11"));
    ExpectShownAt(window, kScreenWidth, kScreenHeight, "f11");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key F11"));
    ExpectShownAt(window, 960, 720, "f11_back");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key alt+Return"));
    ExpectShownAt(window, kScreenWidth, kScreenHeight, "alt_enter");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key alt+Return"));
    ExpectShownAt(window, 960, 720, "alt_enter_back");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key Escape"));
    ExpectCredit(child);
}

TEST_P(IntroFullScreen, StartsInFullScreenUncroppedAndLeavesItForTheStartSize) {
    child_process::Child child = Launch("--fullscreen");
    const virtual_screen::WindowId window = session_.WaitForWindow("Tavik: adintro", child);
    ASSERT_NE(window, 0u) << "no window appeared";
    ExpectShownAt(window, window_screen::kScreenWidth, window_screen::kScreenHeight, "started");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key F11"));
    ExpectShownAt(window, 960, 720, "started_back");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key Escape"));
    ExpectCredit(child);
}

INSTANTIATE_TEST_SUITE_P(Servers, IntroFullScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& managed) {
                             return managed.param ? std::string("WindowManager")
                                                  : std::string("BareServer");
                         });

// Alt+027 types code 27 with scan code 0, which the intro takes as Escape, as any keystroke
// that gives 27: the credit goes to the terminal.
TEST(IntroWindowAltCode, Alt027EndsTheIntro) {
    window_screen::Session session;
    std::string reason;
    if (!session.Start(reason)) GTEST_SKIP() << reason;
    if (!session.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
    child_process::Child child = child_process::Spawn(
        {WINDOW_TEST_ADINTRO_PATH, "--window"},
        {{"DISPLAY", session.Display()}, {"COLORTERM", ""}, {"SDL_VIDEODRIVER", ""}},
        child_process::Output::Terminal);
    const virtual_screen::WindowId window = session.WaitForWindow("Tavik: adintro", child);
    ASSERT_NE(window, 0u) << "no window appeared";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(session.XdoTool(window, "windowfocus --sync %w" + window_screen::AltCode("02")));
    std::this_thread::sleep_for(300ms);
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "Alt+02 ended the intro";
    EXPECT_TRUE(session.XdoTool(window, "windowfocus --sync %w" + window_screen::AltCode("027")));
    std::string output;
    std::string errors;
    ASSERT_TRUE(child_process::WaitForExit(child, 10s, status, &output, &errors))
        << "still running after Alt+027";
    child_process::CloseChild(child);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(child_process::StripEscapes(output), screen_programs::Intro().credit + "\r\n");
}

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
