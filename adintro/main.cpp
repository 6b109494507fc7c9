// adintro's program entry: picks a host (window, pixel terminal, or the headless host for
// stills), binds it to the emulated PC and runs the intro.
//
//   adintro                      window if a display is there, else the terminal
//   adintro --window | --terminal
//   adintro --screenshot FILE.png [--passes N] [--clock HH:MM:SS.hh]
//
// A still runs start-up and N complete passes of the frame loop on the headless host (the
// clock gives the DOS time the random seed is taken from; without it, the local time) and
// writes the frame buffer as a 320x200 indexed PNG.
#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/kit/clocks.h"
#include "platform/kit/colour.h"
#include "platform/kit/command_line.h"
#include "platform/kit/still_png.h"
#include "platform/pc.h"

#if defined(TAVIK_HAVE_WINDOW)
#include "platform/window/window_host.h"
#endif
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
#include "platform/pixel_terminal/pixel_terminal_host.h"
#endif

namespace {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kMaxPasses = 1'000'000;

inline constexpr std::string_view kProgram = "adintro";

enum OptionId {
    kHelp,
    kVersion,
    kWindow,
    kFullScreen,
    kTerminal,
    kScreenshot,
    kPasses,
    kClock,
    kColor
};

// clang-format off
constexpr pc::cli::Option kOptions[] = {
    {kHelp, "help", 'h', false},
    {kVersion, "version", 'V', false},
#if defined(TAVIK_HAVE_WINDOW)
    {kWindow, "window", 0, false},
    {kFullScreen, "fullscreen", 0, false},
#endif
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
    {kTerminal, "terminal", 0, false},
#endif
    {kScreenshot, "screenshot", 0, true},
    {kPasses, "passes", 0, true},
    {kClock, "clock", 0, true},
    {kColor, "color", 0, true},
};
// clang-format on

inline constexpr std::string_view kHelpText =
    "Usage: adintro [OPTION]...\n"
    "The Tavik board advertisement intro: a logo over a turning star field and a\n"
    "message scroller, at the pace of a VGA's vertical retrace. Escape ends it and\n"
    "leaves a coloured credit line.\n"
    "\n"
    "Options:\n"
#if defined(TAVIK_HAVE_WINDOW)
    "      --window           show it in a window (the default when there is a display)\n"
    "      --fullscreen       start the window in full screen\n"
#endif
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
    "      --terminal         show it in this terminal as pixel graphics\n"
#endif
    "      --color=TIER       colours for the terminal (the pixels and the credit line):\n"
    "                         16, 256 or 24bit (default: from COLORTERM and TERM)\n"
    "      --screenshot=FILE  no display: run start-up and N passes, write the frame as\n"
    "                         a 320x200 indexed PNG (its palette the DAC's, each 6-bit\n"
    "                         level v as (v << 2) | (v >> 4))\n"
    "      --passes=N         passes before the still is taken (default 0)\n"
    "      --clock=HH:MM:SS.hh  the time the stars are seeded from (default: now)\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Keys:\n"
    "  Escape     ends the intro\n"
#if defined(TAVIK_HAVE_WINDOW)
    "  Alt+Enter, F11  full screen on and off (in a window)\n"
#endif
    "\n"
    "Exit status:\n"
    "  0  the intro ended, or help or version shown\n"
    "  1  the still could not be written\n"
    "  2  a usage error, or no display or terminal to show it on\n";

enum class Mode { Automatic, Window, Terminal, Screenshot };

struct Options {
    Mode mode = Mode::Automatic;
    std::string screenshotPath;
    int passes = 0;
    bool clockGiven = false;
    pc::DosTime clock{};
    bool passesGiven = false;
    bool fullScreen = false;
};

pc::Machine machine{};

[[noreturn]] void Fail(std::string_view message) {
    pc::cli::ReportUsageError(kProgram, message);
    std::exit(kExitUsage);
}

bool ParseNumber(std::string_view text, int low, int high, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

// HH:MM:SS.hh, each field two digits.
bool ParseClock(std::string_view text, pc::DosTime& time) {
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    if (!ParseNumber(text.substr(0, 2), 0, 23, hours) ||
        !ParseNumber(text.substr(3, 2), 0, 59, minutes) ||
        !ParseNumber(text.substr(6, 2), 0, 59, seconds) ||
        !ParseNumber(text.substr(9, 2), 0, 99, hundredths))
        return false;
    time = {static_cast<std::uint8_t>(hours), static_cast<std::uint8_t>(minutes),
            static_cast<std::uint8_t>(seconds), static_cast<std::uint8_t>(hundredths)};
    return true;
}

void SetMode(Options& options, Mode mode) {
    if (options.mode != Mode::Automatic && options.mode != mode) Fail("choose one way to show it");
    options.mode = mode;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    pc::cli::Reader reader(argc, argv, kOptions);
    while (reader.Next()) {
        switch (reader.id) {
        case kHelp:
            pc::cli::ExitWithText(kHelpText);
        case kVersion:
            pc::cli::ExitWithText("adintro " ADINTRO_VERSION "\nTavik board advertisement intro\n");
        case kWindow:
            SetMode(options, Mode::Window);
            break;
        case kFullScreen:
            SetMode(options, Mode::Window);
            options.fullScreen = true;
            break;
        case kTerminal:
            SetMode(options, Mode::Terminal);
            break;
        case kScreenshot:
            SetMode(options, Mode::Screenshot);
            options.screenshotPath = reader.value;
            if (options.screenshotPath.empty()) Fail("--screenshot needs a file name");
            break;
        case kPasses:
            if (!ParseNumber(reader.value, 0, kMaxPasses, options.passes))
                Fail("--passes takes a whole number from 0 to 1000000");
            options.passesGiven = true;
            break;
        case kColor: {
            pc::ColourTier tier{};
            if (!pc::ParseColourTier(reader.value, tier)) Fail("--color takes 16, 256 or 24bit");
            pc::OverrideColourTier(tier);
            break;
        }
        case kClock:
            if (!ParseClock(reader.value, options.clock))
                Fail("--clock takes a time as HH:MM:SS.hh");
            options.clockGiven = true;
            break;
        }
    }
    if (!reader.error.empty()) Fail(reader.error);
    if (options.mode != Mode::Screenshot && (options.passesGiven || options.clockGiven))
        Fail("--passes and --clock go with --screenshot");
    return options;
}

int TakeStill(const Options& options) {
    pc::HeadlessHost host(AT_FDCWD);
    host.SetClock(options.clockGiven ? options.clock : pc::LocalDosTime());
    pc::MachineBinding binding(machine, host);
    adintro::RunIntroPasses(options.passes);
    std::string error;
    if (!pc::WriteStillPng(machine, options.screenshotPath, error)) {
        std::fprintf(stderr, "adintro: %s\n", error.c_str());
        return 1;
    }
    return kExitOk;
}

std::unique_ptr<pc::Host> OpenWindow(const Options& options, std::string& error) {
#if defined(TAVIK_HAVE_WINDOW)
    return pc::OpenWindowHost(error, {.fullScreen = options.fullScreen});
#else
    (void)options;
    error = "this adintro was built without the window host";
    return nullptr;
#endif
}

std::unique_ptr<pc::Host> OpenTerminal(std::string& error) {
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
    return pc::OpenPixelTerminalHost(error);
#else
    error = "this adintro was built without the terminal host";
    return nullptr;
#endif
}

bool DisplayPresent() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<pc::Host> OpenHost(const Options& options) {
    const Mode mode = options.mode;
    std::string windowError;
    std::string terminalError;
    std::unique_ptr<pc::Host> host;
    if (mode == Mode::Window || (mode == Mode::Automatic && DisplayPresent())) {
        host = OpenWindow(options, windowError);
        if (host != nullptr || mode == Mode::Window) {
            if (host == nullptr)
                std::fprintf(stderr, "adintro: no window: %s\n", windowError.c_str());
            return host;
        }
    }
    host = OpenTerminal(terminalError);
    if (host == nullptr) {
        if (!windowError.empty())
            std::fprintf(stderr, "adintro: no window: %s\n", windowError.c_str());
        std::fprintf(stderr, "adintro: no terminal: %s\n", terminalError.c_str());
    }
    return host;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    if (options.mode == Mode::Screenshot) return TakeStill(options);
    std::unique_ptr<pc::Host> host = OpenHost(options);
    if (host == nullptr) return kExitUsage;
    pc::MachineBinding binding(machine, *host);
    adintro::RunIntro();
}
