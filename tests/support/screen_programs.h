// The programs the screen tests drive, with the frame each one shows once started (from the
// headless host) and the credit it leaves on the terminal.
#pragma once

#include <fcntl.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "demo_frame.h"
#include "platform/headless/headless_host.h"
#include "platform/pc.h"
#ifdef WINDOW_TEST_ADINTRO_PATH
#include "adintro/intro.h"
#endif

namespace screen_programs {

struct Program {
    std::string name;
    std::string title; // of its window
    std::string path;
    std::string windowOption;
    std::string terminalOption;
    std::string credit; // the credit line's text
    pc::Vga frame;      // the frame after start-up; its logo area never changes
};

// Test names print the program, not its bytes.
inline void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

// Pixels of the static picture: the logo rows, less black and the star and scroller shades
// (16-31) that the moving parts may write over.
inline bool StaticPixel(const pc::Vga& vga, int x, int y) {
    if (y < demo::kLogoTop || y > demo::kLogoBottom) return false;
    const std::uint8_t index =
        vga.frameBuffer[static_cast<std::size_t>(y * pc::kGraphicsWidth + x)];
    return index != 0 && (index < 16 || index > 31);
}

inline Program Demo() {
    Program program{"demo",     "Tavik: demo", WINDOW_TEST_DEMO_PATH,
                    "--window", "--pixels",    "Host demo [TAVIK]",
                    {}};
    program.frame.mode = pc::kModeGraphics;
    demo::FillPalette(program.frame);
    demo::DrawLogo(program.frame);
    return program;
}

#ifdef WINDOW_TEST_ADINTRO_PATH
inline Program Intro() {
    Program program{"adintro",
                    "Tavik: adintro",
                    WINDOW_TEST_ADINTRO_PATH,
                    "--window",
                    "--terminal",
                    std::string("Art and Coding by: ") + adintro::kAuthorHandle + " [TAVIK]",
                    {}};
    auto machine = std::make_unique<pc::Machine>();
    pc::HeadlessHost host(AT_FDCWD);
    pc::MachineBinding binding(*machine, host);
    adintro::RunIntroPasses(1);
    program.frame = machine->vga;
    return program;
}
#endif

inline std::vector<Program> Programs() {
    std::vector<Program> programs{Demo()};
#ifdef WINDOW_TEST_ADINTRO_PATH
    programs.push_back(Intro());
#endif
    return programs;
}

} // namespace screen_programs
