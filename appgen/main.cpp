// appgen: the application generator in a terminal. Options are read here; the run itself is
// the program flow on the emulated PC, presented by the terminal host.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/terminal/terminal_host.h"
#include "program_flow.h"

namespace {

inline constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: appgen [--help | --version]\n";
constexpr const char* kHelp =
    "appgen - Tavik Application Generator v.30\n"
    "\n"
    "Fills in an application to join the Tavik art group, page by page, in an 80x25\n"
    "colour text screen, and writes the answers to a form file in the current folder\n"
    "(code page 437 text, CR LF line ends) that you then send in.\n"
    "\n"
    "Keys: type to fill a field (overwrite), Left/Right arrows, Backspace, Space,\n"
    "Enter to confirm. In the main menu: arrows to move, Enter or Space to select.\n"
    "The terminal must be at least 80 columns by 25 rows.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 1 after a finished run (the form is saved), 2 if the form could not be\n"
    "saved or appgen could not start.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("appgen (Tavik Application Generator) v.30, build %s\n", TAVIK_VERSION);
            return 0;
        }
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    static pc::Machine machine;
    static pc::TerminalHost host;
    std::string error;
    if (!host.Open(error)) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    pc::MachineBinding binding(machine, host);
    appgen::runApplicationGenerator();
}
