// The application generator on the window host, for the window tests: its window is
// appgen's (title, a close that hangs up, no credit at the end), and the form goes to the
// folder given.
//   appgen_window FOLDER [--full-screen]
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "appgen/program_flow.h"
#include "platform/host.h"
#include "platform/window/window_host.h"

namespace {

pc::Machine machine;

} // namespace

int main(int argc, char** argv) {
    const bool fullScreen = argc == 3 && std::string_view(argv[2]) == "--full-screen";
    if ((argc != 2 && !fullScreen) || chdir(argv[1]) != 0) {
        std::fputs("usage: appgen_window FOLDER [--full-screen]\n", stderr);
        return 2;
    }
    std::string error;
    const std::unique_ptr<pc::Host> host =
        pc::OpenWindowHost(error, {.title = "Tavik: appgen",
                                   .fullScreen = fullScreen,
                                   .close = pc::WindowClose::HangUp,
                                   .end = pc::WindowEnd::Close});
    if (host == nullptr) {
        std::fprintf(stderr, "appgen_window: %s\n", error.c_str());
        return 2;
    }
    pc::MachineBinding binding(machine, *host);
    appgen::runApplicationGenerator();
}
