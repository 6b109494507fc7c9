// Both programs' command lines as a table: arguments -> exit status and first line of output.
// The options of the window host and of the BBS host are tables of their own, which report a
// skip where that host is not built.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string program;
    std::string arguments; // passed through the shell, quoted as needed
    int status;
    std::string firstLine; // of standard output and standard error together
};

struct Outcome {
    int status = -1;
    std::string firstLine;
};

Outcome RunProgram(const std::string& program, const std::string& arguments) {
    const std::string command = program + " " + arguments + " 2>&1 </dev/null";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 512> line{};
    if (std::fgets(line.data(), line.size(), pipe) != nullptr) outcome.firstLine = line.data();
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
        {appgen, "--help=1", 2, "appgen: option '--help' takes no value"},
        {appgen, "--color=8 --screenshot=x --keys=y", 2, "appgen: --color takes 16, 256 or 24bit"},
        {appgen, "--json", 2, "appgen: --json goes only with --read"},
        {appgen, "--json /dev/null", 2, "appgen: --json goes only with --read"},
        {appgen, "--read", 2, "appgen: --read needs the forms to read"},
        {appgen, "--read --screenshot=x --keys=y F", 2,
         "appgen: --read goes with no host option or --screenshot"},
        {appgen, "--read --keys=y F", 2, "appgen: --screenshot and --keys go together"},
        {appgen, "/nonexistent/F --read", 2, "appgen: /nonexistent/F: No such file or directory"},
        {appgen, "--read -- -F", 2, "appgen: -F: No such file or directory"},
        {appgen, "--json --read /dev/null", 2, "appgen: /dev/null: line 1: not a regular file"},
        {adintro, "-h", 0, "Usage: adintro [OPTION]..."},
        {adintro, "--color 16bit", 2, "adintro: --color takes 16, 256 or 24bit"},
        {adintro, "-V", 0, "adintro " TAVIK_VERSION},
        {adintro, "--passes=5", 2, "adintro: --passes and --clock go with --screenshot"},
        {adintro, "--passes", 2, "adintro: option '--passes' needs a value"},
        {adintro, "--passes=x --screenshot=-", 2,
         "adintro: --passes takes a whole number from 0 to 1000000"},
        {adintro, "--clock 25:00:00.00 --screenshot x.png", 2,
         "adintro: --clock takes a time as HH:MM:SS.hh"},
        {adintro, "\"$(printf '%b' '\\033]0;title\\007')\"", 2,
         "adintro: unexpected argument '\\x1b]0;title\\x07'"},
    };
    ExpectOutcomes(kCases);
}

TEST(CommandLines, WindowOptions) {
#if defined(TAVIK_HAVE_WINDOW)
    ExpectOutcomes({
        {adintro, "--fullscreen --screenshot=x.png", 2, "adintro: choose one way to show it"},
        {appgen, "--window --screenshot=x.png --keys=k", 2, kChooseOneHost},
    });
#else
    GTEST_SKIP() << "built without the window host (TAVIK_HOST_WINDOW=OFF)";
#endif
}

TEST(CommandLines, CallerOptions) {
#if defined(TAVIK_HAVE_BBS)
    ExpectOutcomes({
        {appgen, "--charset=latin1", 2, "appgen: --charset takes utf8 or cp437"},
        {appgen, "--telnet --idle=0", 2,
         "appgen: --idle takes minutes, more than 0 and at most 1440"},
        {appgen, "--telnet --idle=1e9", 2,
         "appgen: --idle takes minutes, more than 0 and at most 1440"},
        {appgen, "--forms=/tmp", 2,
         "appgen: --forms and --log are for callers (--door, --door-stdio, --telnet)"},
        {appgen, "--ansi-bbs --door-stdio", 2,
         "appgen: --ansi-bbs is for this terminal, not for callers"},
        {appgen, "--telnet --screenshot=x.png --keys=k", 2, kChooseOneHost},
        {appgen, "--telnet --read F", 2, "appgen: --read goes with no host option or --screenshot"},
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
