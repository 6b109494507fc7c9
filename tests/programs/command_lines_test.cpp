// Both programs' command lines as a table: arguments -> exit status and first line of output.
// Every usage error names the refused value or the options that clash.
// The options of the window host and of the BBS host are tables of their own, which report a
// skip where that host is not built.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the two programs through the shell and checks how each run ends. A table row becomes a
// Case, RunProgram turns its program and arguments into an Outcome, and the test compares the two.
// The rows ask for help or the version, or give arguments that must be refused with status 2.
// Lines after the first are read but not compared.
struct Case {
    std::string program;
    std::string arguments; // passed through the shell, quoted as needed
    int status;
    std::string firstLine; // of standard output and standard error together
};

struct Outcome {
    // Stays -1 when the pipe cannot be opened or the shell does not exit normally; no row expects
    // -1, so both fail the comparison.
    int status = -1;
    std::string firstLine;
};

Outcome RunProgram(const std::string& program, const std::string& arguments) {
    // Standard error joins the pipe, so a message counts on either stream. Input from /dev/null
    // means a read ends at once instead of waiting for a keyboard.
    const std::string command = program + " " + arguments + " 2>&1 </dev/null";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 512> line{};
    if (std::fgets(line.data(), line.size(), pipe) != nullptr) outcome.firstLine = line.data();
    // Read on to the end: closing the pipe early could end the program with SIGPIPE and change its
    // status.
    while (std::fgets(line.data(), line.size(), pipe) != nullptr) {
    }
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!outcome.firstLine.empty() && outcome.firstLine.back() == '\n')
        outcome.firstLine.pop_back();
    return outcome;
}

// The choices appgen names are those of its build: the hosts' single options, --screenshot,
// then the BBS modes. With every host: "appgen: choose one of --terminal, --window,
// --screenshot and the BBS modes (--ansi-bbs, --door, --door-stdio, --telnet)".
std::string ChooseOneHostMessage() {
    std::vector<std::string> words;
#if defined(TAVIK_HAVE_TERMINAL)
    words.push_back("--terminal");
#endif
#if defined(TAVIK_HAVE_WINDOW)
    words.push_back("--window");
#endif
    words.push_back("--screenshot");
#if defined(TAVIK_HAVE_BBS)
    words.push_back("the BBS modes (--ansi-bbs, --door, --door-stdio, --telnet)");
#endif
    std::string message = "appgen: choose one of ";
    for (std::size_t i = 0; i < words.size(); ++i)
        message += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return message;
}
const std::string kChooseOneHost = ChooseOneHostMessage();

const std::string appgen = TAVIK_APPGEN;
const std::string adintro = TAVIK_ADINTRO;

void ExpectOutcomes(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.arguments);
        const Outcome outcome = RunProgram(c.program, c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.firstLine, c.firstLine);
    }
}

TEST(CommandLines, ExitStatusAndFirstLine) {
    const std::vector<Case> kCases = {
        {appgen, "-h", 0, "Usage: appgen [OPTION]..."},
        {appgen, "--help", 0, "Usage: appgen [OPTION]..."},
        {appgen, "-V", 0, "appgen " TAVIK_VERSION},
        {appgen, "--version", 0, "appgen " TAVIK_VERSION},
        {appgen, "--bogus", 2, "appgen: unknown option '--bogus'"},
        {appgen, "QUILL.APP", 2, "appgen: unexpected argument 'QUILL.APP'"},
        {appgen, "\"$(printf '%b' '--\\033[2J')\"", 2, "appgen: unknown option '--\\x1b[2J'"},
        {appgen, "--help=1", 2, "appgen: option '--help' takes no value: '--help=1'"},
        {appgen, "--color=8 --screenshot=x --keys=y", 2,
         "appgen: --color takes 16, 256 or 24bit, not '8'"},
        {appgen, "--color=32", 2, "appgen: --color takes 16, 256 or 24bit, not '32'"},
        {appgen, "--color=", 2, "appgen: --color takes 16, 256 or 24bit, not an empty value"},
        {appgen, "--color \"$(printf '%b' '\033[m')\"", 2,
         "appgen: --color takes 16, 256 or 24bit, not '\\x1b[m'"},
        {appgen, "--screenshot= --keys=k", 2,
         "appgen: --screenshot needs a file name, not an empty value"},
        {appgen, "--screenshot=x --keys=", 2,
         "appgen: --keys needs a file name, not an empty value"},
        {appgen, "--screenshot=x", 2, "appgen: --screenshot needs --keys"},
        {appgen, "--keys=k", 2, "appgen: --keys goes only with --screenshot"},
        {appgen, "--json", 2, "appgen: --json goes only with --read"},
        {appgen, "--json /dev/null", 2, "appgen: --json goes only with --read"},
        {appgen, "--read", 2, "appgen: --read needs the forms to read"},
        {appgen, "--read --screenshot=x --keys=y F", 2,
         "appgen: --read and --screenshot clash: --read goes with no host option or --screenshot"},
        {appgen, "--read --keys=y F", 2, "appgen: --keys goes only with --screenshot"},
        {appgen, "--launched --read F", 2,
         "appgen: --launched and --read clash: --launched is for a run"},
        {appgen, "--launched --screenshot=x --keys=k", 2,
         "appgen: --launched and --screenshot clash: --launched is for a run"},
        {appgen, "--launched=1", 2, "appgen: option '--launched' takes no value: '--launched=1'"},
        {appgen, "/nonexistent/F --read", 2, "appgen: /nonexistent/F: No such file or directory"},
        {appgen, "--read -- -F", 2, "appgen: -F: No such file or directory"},
        {appgen, "--json --read /dev/null", 2, "appgen: /dev/null: line 1: not a regular file"},
        {appgen, "--kit=", 2, "appgen: --kit needs a folder, not an empty value"},
        {appgen, "--export-kit=", 2, "appgen: --export-kit needs a folder, not an empty value"},
        {appgen, "--export-kit=x --read F", 2,
         "appgen: --export-kit and --read clash: --export-kit writes, then ends"},
        {appgen, "--export-kit=x --screenshot=y --keys=k", 2,
         "appgen: --export-kit goes with no host option, --screenshot nor --launched"},
        {appgen, "--kit=/nonexistent", 2, "appgen: /nonexistent: No such file or directory"},
        {appgen, "--kit=/dev/null --read F", 2, "appgen: /dev/null: Not a directory"},
        {adintro, "-h", 0, "Usage: adintro [OPTION]..."},
        {adintro, "--color 16bit", 2, "adintro: --color takes 16, 256 or 24bit, not '16bit'"},
        {adintro, "--color=32", 2, "adintro: --color takes 16, 256 or 24bit, not '32'"},
        {adintro, "-V", 0, "adintro " TAVIK_VERSION},
        {adintro, "--version=1", 2, "adintro: option '--version' takes no value: '--version=1'"},
        {adintro, "--passes=5", 2, "adintro: --passes goes only with --screenshot"},
        {adintro, "--clock=12:00:00.00", 2, "adintro: --clock goes only with --screenshot"},
        {adintro, "--passes", 2, "adintro: option '--passes' needs a value"},
        {adintro, "--passes=x --screenshot=-", 2,
         "adintro: --passes takes a whole number from 0 to 1000000, not 'x'"},
        {adintro, "--passes=1000001 --screenshot=-", 2,
         "adintro: --passes takes a whole number from 0 to 1000000, not '1000001'"},
        {adintro, "--clock 25:00:00.00 --screenshot x.png", 2,
         "adintro: --clock takes a time as HH:MM:SS.hh, not '25:00:00.00'"},
        {adintro, "--screenshot=", 2,
         "adintro: --screenshot needs a file name, not an empty value"},
        {adintro, "\"$(printf '%b' '\\033]0;title\\007')\"", 2,
         "adintro: unexpected argument '\\x1b]0;title\\x07'"},
    };
    ExpectOutcomes(kCases);
}

TEST(CommandLines, WindowOptions) {
#if defined(TAVIK_HAVE_WINDOW)
    const std::string kNoDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ";
    std::vector<Case> cases = {
        {adintro, "--fullscreen --screenshot=x.png", 2,
         "adintro: --fullscreen and --screenshot clash: choose one way to show it"},
        {adintro, "--screenshot=x.png --window", 2,
         "adintro: --screenshot and --window clash: choose one way to show it"},
        {appgen, "--window --screenshot=x.png --keys=k", 2,
         "appgen: --window and --screenshot clash: " + kChooseOneHost.substr(8)},
        {appgen, "--window --read F", 2,
         "appgen: --read and --window clash: --read goes with no host option or --screenshot"},
        // No display: our reason is the first line, before anything of SDL's or Wayland's.
        {kNoDisplay + appgen, "--window", 2,
         "appgen: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {kNoDisplay + adintro, "--window", 2,
         "adintro: no window: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are "
         "not set)"},
    };
    // --terminal is the pixel terminal's option in adintro and the terminal host's in appgen.
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
    cases.push_back({adintro, "--window --fullscreen --terminal", 2,
                     "adintro: --window and --terminal clash: choose one way to show it"});
#endif
#if defined(TAVIK_HAVE_TERMINAL)
    cases.push_back({appgen, "--terminal --window", 2,
                     "appgen: --terminal and --window clash: " + kChooseOneHost.substr(8)});
#endif
    ExpectOutcomes(cases);
#else
    GTEST_SKIP() << "built without the window host (TAVIK_HOST_WINDOW=OFF)";
#endif
}

TEST(CommandLines, CallerOptions) {
#if defined(TAVIK_HAVE_BBS)
    ExpectOutcomes({
        {appgen, "--charset=latin1", 2, "appgen: --charset takes utf8 or cp437, not 'latin1'"},
        {appgen, "--telnet --idle=0", 2,
         "appgen: --idle takes minutes, more than 0 and at most 1440, not '0'"},
        {appgen, "--telnet --idle=1e9", 2,
         "appgen: --idle takes minutes, more than 0 and at most 1440, not '1e9'"},
        {appgen, "--door=", 2, "appgen: --door needs a drop file, not an empty value"},
        {appgen, "--telnet --forms=", 2, "appgen: --forms needs a folder, not an empty value"},
        {appgen, "--telnet --log ''", 2, "appgen: --log needs a file name, not an empty value"},
        {appgen, "--forms=/tmp", 2,
         "appgen: --forms goes only with a caller's --door, --door-stdio or --telnet"},
        {appgen, "--log=/tmp/x.log", 2,
         "appgen: --log goes only with a caller's --door, --door-stdio or --telnet"},
        {appgen, "--ansi-bbs --door-stdio", 2,
         "appgen: --ansi-bbs is for this terminal, not with a caller's --door-stdio"},
        {appgen, "--telnet --ansi-bbs --door-stdio", 2,
         "appgen: --ansi-bbs is for this terminal, not with a caller's --door-stdio and --telnet"},
        {appgen, "--telnet --screenshot=x.png --keys=k", 2,
         "appgen: --telnet and --screenshot clash: " + kChooseOneHost.substr(8)},
        {appgen, "--door-stdio --telnet --read F", 2,
         "appgen: --read and --door-stdio clash: --read goes with no host option or --screenshot"},
        {appgen, "--door=/nonexistent/door32.sys", 2,
         "appgen: cannot read the drop file /nonexistent/door32.sys: No such file or directory"},
        {appgen, "--door=/dev/null", 2,
         "appgen: the drop file /dev/null is a device, not a regular file"},
        {appgen, "--telnet --forms=/nonexistent", 2,
         "appgen: cannot open the forms folder /nonexistent: No such file or directory"},
    });
#else
    GTEST_SKIP() << "built without the BBS host (TAVIK_HOST_BBS=OFF)";
#endif
}

} // namespace
