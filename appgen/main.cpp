// appgen: the application generator. Options are read here; the run itself is the program
// flow on the emulated PC, presented by the host the options choose (the terminal unless
// told otherwise). Only the hosts this binary was built with are offered.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/kit/command_line.h"
#include "program_flow.h"

#if defined(TAVIK_HAVE_TERMINAL)
#include "platform/terminal/terminal_host.h"
#endif
#if defined(TAVIK_HAVE_WINDOW)
#include "platform/window/window_host.h"
#endif

namespace {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr std::string_view kProgram = "appgen";

enum OptionId { kHelp, kVersion, kTerminal, kWindow };

constexpr pc::cli::Option kOptions[] = {
    {kHelp, "help", 'h', false},
    {kVersion, "version", 'V', false},
#if defined(TAVIK_HAVE_TERMINAL)
    {kTerminal, "terminal", 0, false},
#endif
#if defined(TAVIK_HAVE_WINDOW)
    {kWindow, "window", 0, false},
#endif
};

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
#if defined(TAVIK_HAVE_WINDOW)
    "      --window           run in a window of its own\n"
#endif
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
    "  0  help or version shown\n"
    "  1  a finished run: the form is saved\n"
    "  2  the form could not be saved, a usage error, or appgen could not start\n";

enum class HostChoice { Terminal, Window };

[[noreturn]] void UsageError(std::string_view message) {
    pc::cli::ReportUsageError(kProgram, message);
    std::exit(kExitUsage);
}

HostChoice ReadOptions(int argc, char** argv) {
    HostChoice choice = HostChoice::Terminal;
    bool chosen = false;
    pc::cli::Reader reader(argc, argv, kOptions);
    while (reader.Next()) {
        switch (reader.id) {
        case kHelp:
            std::fwrite(kHelpText.data(), 1, kHelpText.size(), stdout);
            std::exit(kExitOk);
        case kVersion:
            std::printf("appgen %s\nTavik Application Generator v.30\n", TAVIK_VERSION);
            std::exit(kExitOk);
        case kTerminal:
        case kWindow: {
            const HostChoice wanted =
                reader.id == kWindow ? HostChoice::Window : HostChoice::Terminal;
            if (chosen && wanted != choice) UsageError("choose one of --terminal and --window");
            choice = wanted;
            chosen = true;
            break;
        }
        }
    }
    if (!reader.error.empty()) UsageError(reader.error);
    return choice;
}

std::unique_ptr<pc::Host> OpenHost(HostChoice choice, std::string& error) {
#if defined(TAVIK_HAVE_WINDOW)
    if (choice == HostChoice::Window) return pc::OpenWindowHost(error);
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
    const HostChoice choice = ReadOptions(argc, argv);
    static pc::Machine machine;
    std::string error;
    std::unique_ptr<pc::Host> host = OpenHost(choice, error);
    if (host == nullptr) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    pc::MachineBinding binding(machine, *host);
    appgen::runApplicationGenerator();
}
