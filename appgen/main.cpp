// appgen: the application generator. Options are read here; the run itself is the program
// flow on the emulated PC, presented by the host the options choose (the terminal unless
// told otherwise). Only the hosts this binary was built with are offered.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/kit/colour.h"
#include "platform/kit/command_line.h"
#include "program_flow.h"
#include "screenshot.h"

#if defined(TAVIK_HAVE_TERMINAL)
#include "platform/terminal/terminal_host.h"
#endif
#if defined(TAVIK_HAVE_WINDOW)
#include "platform/window/window_host.h"
#endif

namespace {

inline constexpr int kExitOk = 0;
// Also the status when no host opens or the screenshot cannot be made, and the same number as
// kExitFormNotSaved, so a calling script sees 2 for each of these failures.
inline constexpr int kExitUsage = 2;
inline constexpr std::string_view kProgram = "appgen";

// The ids exist in every build, while kOptions lists only the hosts compiled in. The switch in
// ReadOptions therefore needs no #if.
enum OptionId { kHelp, kVersion, kTerminal, kWindow, kScreenshot, kKeys, kColor };

// clang-format off
constexpr pc::cli::Option kOptions[] = {
    {kHelp, "help", 'h', false},
    {kVersion, "version", 'V', false},
#if defined(TAVIK_HAVE_TERMINAL)
    {kTerminal, "terminal", 0, false},
#endif
    {kColor, "color", 0, true},
#if defined(TAVIK_HAVE_WINDOW)
    {kWindow, "window", 0, false},
#endif
    {kScreenshot, "screenshot", 0, true},
    {kKeys, "keys", 0, true},
};
// clang-format on

constexpr std::string_view kHelpText =
    "Usage: appgen [OPTION]...\n"
    "Tavik Application Generator v.30: fills in an application to join the Tavik art\n"
    "group, page by page, on an 80x25 colour text screen, and writes the answers to a\n"
    "form file (code page 437 text, CR LF line ends) under the name you type.\n"
    "\n"
    "Options:\n"
#if defined(TAVIK_HAVE_TERMINAL)
    "      --terminal         run in this terminal (the default; at least 80x24)\n"
#endif
    "      --color=TIER       colours for a terminal: 16, 256 or 24bit (default: from\n"
    "                         COLORTERM and TERM)\n"
#if defined(TAVIK_HAVE_WINDOW)
    "      --window           run in a window of its own\n"
#endif
    "      --screenshot=FILE  no display: run on the key bytes of --keys (as a terminal\n"
    "                         sends them) and write the last screen as a 720x400 PNG\n"
    "      --keys=FILE        the key bytes for --screenshot\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Keys:\n"
    "  fields     type to overwrite, Left/Right move, Backspace blanks the cell before\n"
    "             the cursor, Space a blank, Enter confirms the field\n"
    "  menu       Up/Down or Left/Right move the bar, Enter or Space selects\n"
    "  last page  any key ends the run\n"
    "\n"
    "Exit status:\n"
    "  0  help or version shown, or the screenshot written\n"
    "  1  a finished run: the form is saved\n"
    "  2  the form could not be saved, a usage error, or appgen could not start\n";

// Where the run is shown. Screenshot never reaches OpenHost, because main handles it first and
// returns.
enum class HostChoice { Terminal, Window, Screenshot };

// The result of ReadOptions. On return, keysPath is non-empty exactly when choice is Screenshot,
// and main relies on that pairing without checking again.
struct Options {
    HostChoice choice = HostChoice::Terminal;
    std::string screenshotPath;
    std::string keysPath;
};

// Marked noreturn so that callers can go straight on after a failed check as if it had passed.
[[noreturn]] void UsageError(std::string_view message) {
    pc::cli::ReportUsageError(kProgram, message);
    std::exit(kExitUsage);
}

// The chosen flag tells a host the user named from the Terminal default. Without it, --window
// alone would clash with the default. Naming the same host twice is accepted; --terminal followed
// by --window is an error.
void Choose(Options& options, HostChoice wanted, bool& chosen) {
    if (chosen && wanted != options.choice)
        UsageError("choose one of --terminal, --window and --screenshot");
    options.choice = wanted;
    chosen = true;
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    bool chosen = false;
    pc::cli::Reader reader(argc, argv, kOptions);
    while (reader.Next()) {
        // The help and version cases have no break, so they count on ExitWithText not returning;
        // otherwise control would run on into the terminal case.
        switch (reader.id) {
        case kHelp:
            pc::cli::ExitWithText(kHelpText);
        case kVersion:
            pc::cli::ExitWithText("appgen " TAVIK_VERSION "\nTavik Application Generator v.30\n");
        case kTerminal:
            Choose(options, HostChoice::Terminal, chosen);
            break;
        case kWindow:
            Choose(options, HostChoice::Window, chosen);
            break;
        case kScreenshot:
            Choose(options, HostChoice::Screenshot, chosen);
            options.screenshotPath = reader.value;
            // An empty path is refused here because the pairing check after the loop looks only at
            // choice and keysPath.
            if (options.screenshotPath.empty()) UsageError("--screenshot needs a file name");
            break;
        case kColor: {
            pc::ColourTier tier{};
            if (!pc::ParseColourTier(reader.value, tier))
                UsageError("--color takes 16, 256 or 24bit");
            // Takes effect while the options are still being read, so the tier is already set when
            // OpenHost creates a host.
            pc::OverrideColourTier(tier);
            break;
        }
        case kKeys:
            options.keysPath = reader.value;
            // An empty keysPath stands for "--keys not given" in the check after the loop, so an
            // empty value must be refused before it gets there.
            if (options.keysPath.empty()) UsageError("--keys needs a file name");
            break;
        }
    }
    // The loop ends both at the last argument and on a bad one; the error text tells the two
    // apart, so it is tested before the options are used.
    if (!reader.error.empty()) UsageError(reader.error);
    // Both sides are bools, so this fires when just one of the pair is present: --screenshot
    // without --keys gives true != false, --keys without --screenshot gives false != true. It has
    // to wait until the loop is done, since the two may come in either order.
    if ((options.choice == HostChoice::Screenshot) != !options.keysPath.empty())
        UsageError("--screenshot and --keys go together");
    return options;
}

// Returns the opened host, or null with the reason in error. Each branch is compiled only with its
// host, so a choice without a branch falls through to the message at the end. That happens when a
// build without the terminal host is started with no host option, as Terminal stays the default.
std::unique_ptr<pc::Host> OpenHost(HostChoice choice, std::string& error) {
#if defined(TAVIK_HAVE_WINDOW)
    // Closing appgen's window ends the run as a hang-up: the form is not saved, an older file
    // of its name is kept.
    if (choice == HostChoice::Window)
        return pc::OpenWindowHost(error, {.title = "Tavik: appgen",
                                          .close = pc::WindowClose::HangUp,
                                          .end = pc::WindowEnd::Close});
#endif
#if defined(TAVIK_HAVE_TERMINAL)
    if (choice == HostChoice::Terminal) {
        auto host = std::make_unique<pc::TerminalHost>();
        if (host->Open(error)) return host;
        return nullptr;
    }
#endif
    (void)choice;
    error = "this appgen was built without a terminal or window host";
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    std::string error;
    // The screenshot run needs no host, so it is finished before the machine and the host below
    // are set up.
    if (options.choice == HostChoice::Screenshot) {
        if (appgen::TakeScreenshot(options.screenshotPath, options.keysPath, error)) return kExitOk;
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    // Static storage keeps the machine alive for the whole process instead of tying it to main's
    // stack frame.
    static pc::Machine machine;
    std::unique_ptr<pc::Host> host = OpenHost(options.choice, error);
    if (host == nullptr) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    // Needs both the machine and an opened host, hence its place after the null check. The program
    // flow calls the pc functions without passing a machine, so the binding has to exist before
    // the run starts.
    pc::MachineBinding binding(machine, *host);
    // Does not return, so main has no exit status of its own here: showFinalPage ends the process
    // with 1 for a saved form or 2 for an unsaved one.
    appgen::runApplicationGenerator();
}
