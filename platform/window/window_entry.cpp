// The window host's entry in the host registry: appgen's --window; adintro's --window and
// --fullscreen, and its first choice when there is a display (DISPLAY or WAYLAND_DISPLAY).
// Nothing of SDL is loaded until a window opens (sdl_library.h).
#include <cstdlib>

#include "platform/kit/host_registry.h"
#include "window_host.h"

namespace pc {

namespace {

enum AdintroOption : std::size_t { kWindow, kFullScreen };

constexpr HostOption kAppgenOptions[] = {
    {"window",
     false,
     true,
     {HelpPlace::Hosts, "      --window           run in a window of its own\n"}},
};

constexpr HostOption kAdintroOptions[] = {
    {"window",
     false,
     true,
     {HelpPlace::First,
      "      --window           show it in a window (the default when there is a display)\n"}},
    {"fullscreen",
     false,
     true,
     {HelpPlace::First, "      --fullscreen       start the window in full screen\n"}},
};

bool fullScreen = false; // --fullscreen

std::string_view ReadWindowOption(ProgramId program, std::size_t index, std::string_view) {
    if (program == ProgramId::Adintro && index == kFullScreen) fullScreen = true;
    return {};
}

bool DisplayThere() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Without DISPLAY and WAYLAND_DISPLAY, SDL would try its drivers in turn, and the Wayland
// client library would print its own complaint before our reason; SDL_VIDEODRIVER names a
// driver that needs neither (kmsdrm on a console).
bool DriverNamed() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && *driver != '\0';
}

// Closing appgen's window ends the run as a hang-up: the form is not saved, an older file of
// its name is kept.
std::unique_ptr<Host> OpenWindow(const HostProgram& program, std::string& error) {
    if (!DisplayThere() && !DriverNamed()) {
        error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    if (program.id == ProgramId::Appgen)
        return OpenWindowHost(
            error,
            {.title = "Tavik: appgen", .close = WindowClose::HangUp, .end = WindowEnd::Close});
    return OpenWindowHost(error, {.fullScreen = fullScreen});
}

} // namespace

extern const HostEntry kWindowEntry;
const HostEntry kWindowEntry = {
    .noun = "window",
    .offers = {{
        {.served = true, .options = kAppgenOptions, .choiceWords = "--window"},
        {.served = true,
         .automatic = true,
         .options = kAdintroOptions,
         .keysHelp = "  Alt+Enter, F11  full screen on and off (in a window)\n"},
    }},
    .readOption = ReadWindowOption,
    .checkOptions = nullptr,
    .canServe = DisplayThere,
    .open = OpenWindow,
};

} // namespace pc
