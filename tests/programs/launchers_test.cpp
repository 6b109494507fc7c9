// The desktop entries as a desktop runs them: each passes desktop-file-validate; the terminal
// entry's Exec line on a pseudo-terminal and the window entry's under a virtual X server with
// no terminal, each with a scratch home and documents folder and started in another folder,
// take a whole application and leave the form in the documents folder only. In the terminal
// the ending waits for a key below the "Saved as" line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appgen/launch.h"
#include "tests/appgen/appgen_run.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_harness.h"
#include "tests/support/virtual_screen.h"

namespace {

using namespace std::chrono_literals;
using appgen_test::KeyScript;
using appgen_test::TempFolder;

constexpr int kExitFinished = 1;
const std::string kEntries = TAVIK_DESKTOP_ENTRIES; // the source's packaging folder
const std::string kProgramFolder = TAVIK_APPGEN_FOLDER;

// The [Desktop Entry] group's keys of a desktop file, and the groups it has.
struct DesktopEntry {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> groups;
    std::string Get(const std::string& key) const {
        for (const auto& [name, value] : keys)
            if (name == key) return value;
        return {};
    }
};

DesktopEntry ReadEntry(const std::string& path) {
    DesktopEntry entry;
    std::ifstream file(path);
    std::string line;
    std::string group;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            entry.groups.push_back(group);
        } else if (group == "[Desktop Entry]" && line.find('=') != std::string::npos) {
            entry.keys.emplace_back(line.substr(0, line.find('=')),
                                    line.substr(line.find('=') + 1));
        }
    }
    return entry;
}

// The Exec line as a launcher splits it: words at blanks, field codes (%f, %U...) dropped.
std::vector<std::string> ExecWords(const std::string& exec) {
    std::vector<std::string> words;
    std::istringstream stream(exec);
    for (std::string word; stream >> word;)
        if (!(word.size() == 2 && word[0] == '%')) words.push_back(word);
    return words;
}

// A scratch home whose user-dirs.dirs names $HOME/Documents (made), a folder to start in, and
// the environment of a desktop session that found appgen on its PATH.
struct Desk {
    TempFolder home;
    TempFolder elsewhere;
    std::string documents = home.file("Documents");
    Desk() {
        mkdir(documents.c_str(), 0755);
        mkdir(home.file(".config").c_str(), 0755);
        std::ofstream(home.file(".config/user-dirs.dirs"))
            << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    }
    std::string Path() const { return kProgramFolder + ":/usr/bin:/bin"; }
};

// The shell line that runs the Exec words from the folder, as a launcher's exec would.
std::vector<std::string> LauncherCommand(const std::string& folder,
                                         const std::vector<std::string>& words) {
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

// A whole application: the name, the 20 general answers, then out through the menu.
KeyScript WholeApplication(const std::string& name) {
    KeyScript script;
    script.type(name).enter();
    for (int field = 1; field <= 20; ++field) script.type("A" + std::to_string(field)).enter();
    script.then(appgen_test::LeaveFromMenu());
    return script;
}

std::vector<std::string> FolderNames(const std::string& path) {
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    std::vector<std::string> names = TempFolder::Names(folder);
    close(folder);
    return names;
}

std::vector<std::uint8_t> HeadlessForm(const KeyScript& script, const std::string& name) {
    TempFolder folder;
    const appgen_test::RunResult run = appgen_test::RunAppgen(script, folder.fd());
    EXPECT_TRUE(run.finished);
    return appgen_test::ReadFile(folder.file(name));
}

TEST(Launchers, EveryEntryValidates) {
    const std::string validate = child_process::FindOnPath("desktop-file-validate");
    if (validate.empty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const char* name : {"appgen.desktop", "appgen-window.desktop", "adintro.desktop"}) {
        const std::string command = validate + " '" + kEntries + "/" + name + "' 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0) << name << ": " << output;
        EXPECT_EQ(output, "") << name;
    }
}

// One entry runs in a terminal, one in a window; neither has an action that would run the
// other way under its own Terminal key.
TEST(Launchers, OneEntryForTheTerminalOneForTheWindow) {
    struct Case {
        const char* name;
        const char* terminal;
        const char* exec;
    };
    const Case cases[] = {
        {"appgen.desktop", "true", "appgen --launched"},
        {"appgen-window.desktop", "false", "appgen --window --launched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopEntry entry = ReadEntry(kEntries + "/" + c.name);
        EXPECT_EQ(entry.Get("Terminal"), c.terminal);
        EXPECT_EQ(entry.Get("Exec"), c.exec);
        EXPECT_EQ(entry.Get("Icon"), "appgen");
        EXPECT_EQ(entry.Get("Actions"), "");
        EXPECT_EQ(entry.groups, std::vector<std::string>{"[Desktop Entry]"});
    }
}

TEST(Launchers, TheTerminalEntryLeavesTheFormInTheDocumentsFolderAndWaitsForAKey) {
    const DesktopEntry entry = ReadEntry(kEntries + "/appgen.desktop");
    ASSERT_EQ(entry.Get("Terminal"), "true");
    Desk desk;
    pc::test::PtySession session(80, 25);
    const std::vector<std::string> command =
        LauncherCommand(desk.elsewhere.path(), ExecWords(entry.Get("Exec")));
    START_OR_SKIP(session, command[0], std::vector<std::string>(command.begin() + 1, command.end()),
                  {"HOME=" + desk.home.path(), "PATH=" + desk.Path(), "XDG_DOCUMENTS_DIR",
                   "XDG_CONFIG_HOME"});
    ASSERT_TRUE(session.WaitForText(1, "Tavik Application Generator", 5000));
    const KeyScript script = WholeApplication("TERM.APP");
    session.Send(pc::test::TerminalBytes(script.keys));
    const auto closeLineShown = [&session] {
        for (int row = 0; row < session.view.rows; ++row)
            if (session.view.RowText(row) == appgen::kCloseLine) return true;
        return false;
    };
    ASSERT_TRUE(session.PumpUntil(closeLineShown, 10000)) << "no close line";
    session.Settle(300);
    EXPECT_FALSE(session.WaitForExit(0)) << "ended without waiting for a key";
    EXPECT_EQ(appgen_test::ReadFile(desk.documents + "/TERM.APP"),
              HeadlessForm(script, "TERM.APP"));
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(5000));
    EXPECT_TRUE(session.exited);
    EXPECT_EQ(session.exitCode, kExitFinished);
    EXPECT_EQ(desk.elsewhere.names(), std::vector<std::string>{});
    // The terminal keeps the banner and the "Saved as" line; the close line is gone.
    bool savedLine = false;
    for (int row = 0; row < session.view.rows; ++row) {
        EXPECT_NE(session.view.RowText(row), appgen::kCloseLine);
        if (session.view.RowText(row) == "Saved as " + desk.documents + "/TERM.APP")
            savedLine = true;
    }
    EXPECT_TRUE(savedLine);
}

// The xdotool key names of the keys WholeApplication uses.
std::string XKeyNames(const std::vector<pc::Keystroke>& keys) {
    std::string names;
    for (const pc::Keystroke& key : keys) {
        if (key.character == 0 && key.scanCode == appgen_test::kDown) {
            names += " Down";
        } else if (key.character == '\r') {
            names += " Return";
        } else if (key.character == '.') {
            names += " period";
        } else {
            names += " " + std::string(1, static_cast<char>(key.character));
        }
    }
    return names;
}

TEST(Launchers, TheWindowEntryRunsWithoutATerminalAndSavesInTheDocumentsFolder) {
#if !defined(TAVIK_HAVE_WINDOW)
    GTEST_SKIP() << "built without the window host (TAVIK_HOST_WINDOW=OFF)";
#else
    const DesktopEntry entry = ReadEntry(kEntries + "/appgen-window.desktop");
    ASSERT_EQ(entry.Get("Terminal"), "false");
    const std::string xdotool = child_process::FindOnPath("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    virtual_screen::VirtualScreen screen;
    std::string reason;
    if (!screen.Start(1280, 800, reason)) GTEST_SKIP() << reason;
    Desk desk;
    TempFolder named; // XDG_DOCUMENTS_DIR from the environment wins over user-dirs.dirs
    child_process::Child child =
        child_process::Spawn(LauncherCommand(desk.elsewhere.path(), ExecWords(entry.Get("Exec"))),
                             {{"HOME", desk.home.path()},
                              {"PATH", desk.Path()},
                              {"XDG_DOCUMENTS_DIR", named.path()},
                              {"DISPLAY", screen.Name()},
                              {"SDL_VIDEODRIVER", ""}});
    const virtual_screen::WindowId window = screen.WaitForWindow("Tavik: appgen", 10s);
    ASSERT_NE(window, 0u) << "no window appeared";
    const KeyScript script = WholeApplication("WINDOW.APP");
    const std::string command = "DISPLAY=" + screen.Name() + " " + xdotool +
                                " windowfocus --sync " + std::to_string(window) + " key --delay 4" +
                                XKeyNames(script.keys) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    struct stat status {};
    const std::string form = named.file("WINDOW.APP");
    for (int i = 0; i < 200 && stat(form.c_str(), &status) != 0; ++i)
        std::this_thread::sleep_for(50ms);
    // A window whose output is no terminal may keep its ending until a key.
    int exitStatus = 0;
    if (!child_process::WaitForExit(child, 2s, exitStatus, nullptr, nullptr)) {
        const std::string key = "DISPLAY=" + screen.Name() + " " + xdotool + " key --window " +
                                std::to_string(window) + " Return >/dev/null 2>&1";
        EXPECT_EQ(std::system(key.c_str()), 0);
        EXPECT_TRUE(child_process::WaitForExit(child, 10s, exitStatus, nullptr, nullptr));
    }
    child_process::CloseChild(child);
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == kExitFinished) << exitStatus;
    EXPECT_EQ(appgen_test::ReadFile(form), HeadlessForm(script, "WINDOW.APP"));
    EXPECT_EQ(desk.elsewhere.names(), std::vector<std::string>{});
    EXPECT_EQ(FolderNames(desk.documents), std::vector<std::string>{});
#endif
}

} // namespace
