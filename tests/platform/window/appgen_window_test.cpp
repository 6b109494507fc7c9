// The application generator in a window under a virtual X server: its first page against
// the text renderer's picture scaled to the window (at the start size, and letterboxed in a
// wider one), a whole form typed through the window against the headless run's form byte for
// byte, the same for the example kit (--kit) with pages compared along its run, the window's
// icon, and a window closed in the middle of a form, which ends the run as a hang-up does:
// status 2, the old file kept, no temporary file. After the final page the banner and the
// "Saved as" line go to the terminal on standard output, or stay in the window until a key
// when there is none.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/exit_credit.h"
#include "platform/window/window_icon.h"
#include "tests/appgen/appgen_run.h"
#include "tests/appgen/lantern_run.h"
#include "tests/support/child_process.h"
#include "window_screen.h"

namespace {

using namespace std::chrono_literals;
using appgen_test::KeyScript;
using appgen_test::TempFolder;

constexpr const char* kTitle = "Tavik: appgen";
constexpr int kExitFinished = 1;
constexpr int kExitHangUp = 2;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;

// The X key names of a script's keystrokes, for xdotool.
std::string KeyNames(const std::vector<pc::Keystroke>& keys) {
    std::string names;
    for (const pc::Keystroke& key : keys) {
        std::string name;
        if (key.character == 0) {
            name = key.scanCode == appgen_test::kUp     ? "Up"
                   : key.scanCode == appgen_test::kDown ? "Down"
                   : key.scanCode == appgen_test::kLeft ? "Left"
                                                        : "Right";
        } else if (key.character == kEnter) {
            name = "Return";
        } else if (key.character == kBackspace) {
            name = "BackSpace";
        } else if (key.character == ' ') {
            name = "space";
        } else if (key.character == '.') {
            name = "period";
        } else {
            EXPECT_TRUE(std::isalnum(key.character)) << "no key name for " << int{key.character};
            name = std::string(1, static_cast<char>(key.character));
        }
        names += " " + name;
    }
    return names;
}

// A form with answers: the name, each general field, one section, then the way out.
KeyScript FormScript(const std::string& name) {
    KeyScript script;
    script.type(name).enter();
    for (int field = 1; field <= 20; ++field)
        script.type("Answer " + std::to_string(field)).enter();
    script.ext(appgen_test::kDown, 2).enter();
    for (int field = 1; field <= appgen_test::SectionFieldCount(2); ++field)
        script.type("Part" + std::to_string(field)).ext(appgen_test::kLeft).type("t").enter();
    script.then(appgen_test::LeaveFromMenu());
    return script;
}

class AppgenWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        if (!session_.Start(reason)) GTEST_SKIP() << reason;
        if (!session_.HasXdoTool()) GTEST_SKIP() << "xdotool is not installed";
    }

    child_process::Child Launch(const TempFolder& folder,
                                child_process::Output output = child_process::Output::Pipe,
                                const std::vector<std::string>& options = {}) {
        // appgen --window writes its form to the folder it runs in.
        std::vector<std::string> command = {"/bin/sh", "-c",
                                            "cd \"$1\" && shift && exec \"$0\" --window \"$@\"",
                                            WINDOW_TEST_APPGEN_PATH, folder.path()};
        command.insert(command.end(), options.begin(), options.end());
        return child_process::Spawn(
            command, {{"DISPLAY", session_.Display()}, {"SDL_VIDEODRIVER", ""}}, output);
    }

    // The screen the run ends on, from a headless run in the same folder (the "Saved as" line
    // names the form's whole path), whose form is then removed.
    static pc::TextScreen EndingScreen(const KeyScript& script, const TempFolder& folder,
                                       const std::string& name) {
        const appgen_test::RunResult ended = appgen_test::RunAppgen(script, folder.fd());
        EXPECT_TRUE(ended.finished);
        std::remove(folder.file(name).c_str());
        return ended.machine->text;
    }

    // The page the headless run holds when it first waits for a key (after the given keys).
    static pc::TextScreen HeadlessScreen(const KeyScript& script) {
        TempFolder folder;
        return appgen_test::RunAppgen(script, folder.fd()).machine->text;
    }

    void ExpectScreen(virtual_screen::WindowId window, const pc::TextScreen& text,
                      const std::string& stem) {
        EXPECT_EQ(session_.ExpectShown(
                      window,
                      [&](int width, int height) {
                          return window_screen::ExpectText(text, width, height);
                      },
                      stem),
                  0)
            << "the window differs from the renderer's picture; see " << stem << "_*.ppm";
    }

    int WaitForStatus(child_process::Child& child) {
        int status = 0;
        std::string errors;
        EXPECT_TRUE(child_process::WaitForExit(child, 20s, status, nullptr, &errors))
            << "still running";
        child_process::CloseChild(child);
        EXPECT_TRUE(WIFEXITED(status)) << errors;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    window_screen::Session session_;
};

TEST_F(AppgenWindow, ShowsTheRenderedTextScreenAndWritesTheHeadlessForm) {
    TempFolder folder;
    child_process::Child child = Launch(folder);
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    ExpectScreen(window, HeadlessScreen({}), "appgen_window_file_name_page");
    EXPECT_EQ(session_.width, 960);
    EXPECT_EQ(session_.height, 720);
    EXPECT_TRUE(session_.XdoTool(window, "windowsize --sync %w 1000 600"));
    ExpectScreen(window, HeadlessScreen({}), "appgen_window_resized");
    EXPECT_EQ(session_.width, 1000);
    EXPECT_EQ(session_.height, 600);

    // Started without a terminal, the window holds the banner and the "Saved as" line until a
    // key.
    const KeyScript script = FormScript("WINDOW.APP");
    const pc::TextScreen ending = EndingScreen(script, folder, "WINDOW.APP");
    EXPECT_TRUE(
        session_.XdoTool(window, "windowfocus --sync %w key --delay 4" + KeyNames(script.keys)));
    ExpectScreen(window, ending, "appgen_window_ending");
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "ended without a key";
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key space"));
    EXPECT_EQ(WaitForStatus(child), kExitFinished);

    TempFolder headless;
    const appgen_test::RunResult expected = appgen_test::RunAppgen(script, headless.fd());
    ASSERT_TRUE(expected.finished);
    ASSERT_EQ(expected.status, kExitFinished);
    const std::vector<std::uint8_t> form = appgen_test::ReadFile(headless.file("WINDOW.APP"));
    ASSERT_GT(form.size(), 1000u);
    EXPECT_EQ(appgen_test::ReadFile(folder.file("WINDOW.APP")), form);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"WINDOW.APP"});
}

// The example kit (--kit) in the window: the screen at each checkpoint of its run and the
// ending it holds are the renderer's pictures of the headless run of that kit, and the form is
// that run's byte for byte.
TEST_F(AppgenWindow, AKitsRunIsTheHeadlessRunOfThatKit) {
    const appgen_test::LanternInUse lantern;
    ASSERT_TRUE(lantern.loaded()) << lantern.problem();
    std::vector<KeyScript> checkpoints;
    const KeyScript script = appgen_test::LanternScript(checkpoints);
    TempFolder folder;
    const pc::TextScreen ending = EndingScreen(script, folder, "LANTERN.TXT");
    child_process::Child child =
        Launch(folder, child_process::Output::Pipe, {"--kit", appgen_test::LanternFolder()});
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    ExpectScreen(window, HeadlessScreen({}), "appgen_window_kit_start");
    std::size_t sent = 0;
    for (const std::size_t checkpoint : {std::size_t{1}, std::size_t{2}, checkpoints.size()}) {
        const KeyScript& keys = checkpoints[checkpoint - 1];
        SCOPED_TRACE("checkpoint " + std::to_string(checkpoint));
        EXPECT_TRUE(session_.XdoTool(
            window, "windowfocus --sync %w key --delay 4" +
                        KeyNames({keys.keys.begin() + static_cast<long>(sent), keys.keys.end()})));
        sent = keys.keys.size();
        ExpectScreen(window, HeadlessScreen(keys),
                     "appgen_window_kit_checkpoint_" + std::to_string(checkpoint));
    }
    EXPECT_TRUE(session_.XdoTool(
        window, "windowfocus --sync %w key --delay 4" +
                    KeyNames({script.keys.begin() + static_cast<long>(sent), script.keys.end()})));
    ExpectScreen(window, ending, "appgen_window_kit_ending");
    EXPECT_TRUE(session_.XdoTool(window, "windowfocus --sync %w key space"));
    EXPECT_EQ(WaitForStatus(child), kExitFinished);

    TempFolder headless;
    ASSERT_TRUE(appgen_test::RunAppgen(script, headless.fd()).finished);
    const std::vector<std::uint8_t> form = appgen_test::ReadFile(headless.file("LANTERN.TXT"));
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(appgen_test::ReadFile(folder.file("LANTERN.TXT")), form);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"LANTERN.TXT"});
}

// With a terminal on standard output the banner and the "Saved as" line are printed there,
// as the terminal host leaves them, and the window closes.
TEST_F(AppgenWindow, WithATerminalTheEndingIsPrintedThere) {
    TempFolder folder;
    const KeyScript script = FormScript("ENDING.APP");
    const pc::TextScreen ending = EndingScreen(script, folder, "ENDING.APP");
    pc::FrameBytes expected;
    pc::EncodeClosingRows(ending, pc::ColourTier::Ansi16, pc::Charset::Utf8, expected);
    child_process::Child child = Launch(folder, child_process::Output::Terminal);
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    EXPECT_TRUE(
        session_.XdoTool(window, "windowfocus --sync %w key --delay 4" + KeyNames(script.keys)));
    int status = 0;
    std::string output;
    std::string errors;
    ASSERT_TRUE(child_process::WaitForExit(child, 20s, status, &output, &errors))
        << "still running after the final page";
    child_process::CloseChild(child);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), kExitFinished) << errors;
    const std::string text = child_process::StripEscapes(output);
    EXPECT_EQ(text, child_process::StripEscapes(std::string(expected.View())));
    EXPECT_NE(text.find("\r\n\r\nSaved as " + folder.file("ENDING.APP") + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(output.ends_with("\x1b[0m\r\n")) << output;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"ENDING.APP"});
}

// Alt + keypad digits in a field of the general page, one code after another, each against
// the headless run given that character with scan code 0 (or nothing, for 0).
TEST_F(AppgenWindow, AltWithKeypadDigitsTypesTheCharacterOfTheCode) {
    const struct {
        const char* digits;
        std::optional<pc::Keystroke> typed;
    } cases[] = {
        {"126", pc::Keystroke{'~', 0}}, {"65", pc::Keystroke{'A', 0}},
        {"127", pc::Keystroke{127, 0}}, {"0", std::nullopt},
        {"321", pc::Keystroke{'A', 0}},
    };
    TempFolder folder;
    child_process::Child child = Launch(folder);
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    KeyScript script;
    script.type("ALT.APP").enter();
    EXPECT_TRUE(
        session_.XdoTool(window, "windowfocus --sync %w key --delay 4" + KeyNames(script.keys)));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Alt+") + c.digits);
        if (c.typed) script.keys.push_back(*c.typed);
        EXPECT_TRUE(
            session_.XdoTool(window, "windowfocus --sync %w" + window_screen::AltCode(c.digits)));
        ExpectScreen(window, HeadlessScreen(script), std::string("appgen_window_alt_") + c.digits);
    }
    session_.Close(window);
    EXPECT_EQ(WaitForStatus(child), kExitHangUp);
}

// Closing the window that holds the ending dismisses it: the form stays saved, the status is
// the finished run's, not a hang-up's.
TEST_F(AppgenWindow, ClosingTheEndingScreenKeepsTheSavedForm) {
    TempFolder folder;
    const KeyScript script = FormScript("CLOSED.APP");
    const pc::TextScreen ending = EndingScreen(script, folder, "CLOSED.APP");
    child_process::Child child = Launch(folder);
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    EXPECT_TRUE(
        session_.XdoTool(window, "windowfocus --sync %w key --delay 4" + KeyNames(script.keys)));
    ExpectScreen(window, ending, "appgen_window_ending_closed");
    session_.Close(window);
    EXPECT_EQ(WaitForStatus(child), kExitFinished);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"CLOSED.APP"});
}

// appgen's window carries its own icon, the emblem, not the intro's initial.
TEST_F(AppgenWindow, TheWindowCarriesTheGeneratorsOwnIcon) {
    ASSERT_NE(pc::kGeneratorWindowIcon, pc::kWindowIcon);
    if (child_process::FindOnPath("xprop").empty()) GTEST_SKIP() << "xprop is not installed";
    TempFolder folder;
    child_process::Child child = Launch(folder);
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    std::string expected = "_NET_WM_ICON = 32, 32";
    for (const std::uint32_t pixel : pc::kGeneratorWindowIcon)
        expected += ", " + std::to_string(pixel);
    EXPECT_EQ(session_.Property(window, "_NET_WM_ICON"), expected + "\n");
    session_.Close(window);
    EXPECT_EQ(WaitForStatus(child), kExitHangUp);
}

TEST_F(AppgenWindow, ClosingTheWindowMidFormKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string old = "the form sent last year\r\n";
    {
        std::ofstream file(folder.file("OLD.APP"), std::ios::binary);
        file << old;
    }
    child_process::Child child = Launch(folder);
    const virtual_screen::WindowId window = session_.WaitForWindow(kTitle, child);
    ASSERT_NE(window, 0u) << "no window appeared";
    KeyScript script;
    script.type("OLD.APP").enter().type("Half a form").enter();
    EXPECT_TRUE(
        session_.XdoTool(window, "windowfocus --sync %w key --delay 4" + KeyNames(script.keys)));
    // The run is on the general page's second field; the form is in memory, nothing on disk.
    ExpectScreen(window, HeadlessScreen(script), "appgen_window_mid_form");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD.APP"}) << "nothing before the save";
    session_.Close(window);
    EXPECT_EQ(WaitForStatus(child), kExitHangUp);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD.APP"});
    const std::vector<std::uint8_t> kept = appgen_test::ReadFile(folder.file("OLD.APP"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
}

} // namespace
