// A small program that drives the window or pixel terminal host the way the intro does:
// graphics mode, palette, a static logo, motion at every retrace, Escape ends it with a
// coloured credit line. Usage: window_host_demo --window | --pixels [--retraces N]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "demo_frame.h"
#include "platform/text_console.h"
#include "platform/vga_bios.h"
#ifdef TAVIK_HAVE_PIXEL_TERMINAL
#include "platform/pixel_terminal/pixel_terminal_host.h"
#endif
#ifdef TAVIK_HAVE_WINDOW
#include "platform/window/window_host.h"
#endif

namespace {

// Opens the host that the first argument names, binds the machine to it and animates until Escape
// or the retrace limit. Each turn of the loop draws one motion step into the machine's frame
// buffer, waits for the retrace and then polls the keyboard. The pc calls are given no machine, so
// they come after the MachineBinding. At the end the program returns to text mode and writes the
// credit.
constexpr std::uint8_t kEscapeCode = 27;

struct CreditPiece {
    std::string_view text;
    int colour;
};

// Joined together the pieces read "Host demo [TAVIK]"; the spaces belong to the pieces before
// them.
constexpr CreditPiece kCredit[] = {
    {"H", 15},  {"o", 7}, {"st ", 8},   {"d", 15}, {"e", 7},
    {"mo ", 8}, {"[", 8}, {"TAVIK", 7}, {"]", 8},
};

std::unique_ptr<pc::Host> OpenHost(std::string_view choice, std::string& error) {
#ifdef TAVIK_HAVE_WINDOW
    if (choice == "--window") return pc::OpenWindowHost(error, {.title = "Tavik: demo"});
#endif
#ifdef TAVIK_HAVE_PIXEL_TERMINAL
    if (choice == "--pixels") return pc::OpenPixelTerminalHost(error);
#endif
    // A host that is not built in ends here too, just like an unknown option or none.
    error = "usage: window_host_demo --window | --pixels [--retraces N]";
    return nullptr;
}

pc::Machine machine;

} // namespace

int main(int argc, char** argv) {
    std::string error;
    std::unique_ptr<pc::Host> host = OpenHost(argc > 1 ? argv[1] : "", error);
    if (host == nullptr) {
        std::fprintf(stderr, "window_host_demo: %s\n", error.c_str());
        return 2;
    }
    // -1 means no limit, as step counts up from 0. With --retraces 3 the loop draws steps 0, 1 and
    // 2 and then ends.
    const long retraceLimit = argc > 3 && std::string_view(argv[2]) == "--retraces"
                                  ? std::strtol(argv[3], nullptr, 10)
                                  : -1;
    pc::MachineBinding binding(machine, *host);
    pc::ClearTextScreen();
    pc::SetVideoMode(pc::kModeGraphics);
    demo::FillPalette(machine.vga);
    demo::DrawLogo(machine.vga);
    std::uint64_t step = 0;
    std::uint8_t keyCode = ' ';
    while (keyCode != kEscapeCode && retraceLimit != static_cast<long>(step)) {
        demo::DrawMotion(machine.vga, step++);
        pc::WaitForRetrace();
        // A key is read only when one is waiting, so the motion goes on without input.
        if (pc::KeyWaiting()) keyCode = pc::ReadKeyCode();
    }
    pc::SetVideoMode(pc::kModeText);
    for (const CreditPiece& piece : kCredit) {
        pc::SetTextColour(piece.colour);
        pc::WriteText(piece.text);
    }
    pc::WriteLineEnd();
    pc::SetTextColour(7);
    pc::EndProcess(0);
}
