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
#include <time.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "adintro/intro.h"
#include "adintro/still_png.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/pc.h"

#if defined(TAVIK_HAVE_WINDOW)
#include "platform/window/window_host.h"
#endif
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
#include "platform/pixel_terminal/pixel_terminal_host.h"
#endif

#ifndef ADINTRO_VERSION
#define ADINTRO_VERSION "0.30"
#endif

namespace {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kMaxPasses = 1'000'000;

inline constexpr std::string_view kUsage =
    "usage: adintro [--window | --terminal | --screenshot FILE.png [--passes N] "
    "[--clock HH:MM:SS.hh]]\n";

inline constexpr std::string_view kHelp =
    "adintro - the Tavik board advertisement intro: stars, logo and message scroller.\n"
    "Escape ends it.\n"
    "\n"
    "  --window               show it in a window\n"
    "  --terminal             show it in this terminal (pixel graphics)\n"
    "  --screenshot FILE.png  no display: run start-up and N passes, write the frame\n"
    "  --passes N             passes before the still is taken (default 0)\n"
    "  --clock HH:MM:SS.hh    the time the random seed is taken from (default: now)\n"
    "  --help, --version\n"
    "\n"
    "Without options: the window when a display is there, else the terminal.\n"
    "A still's palette is the DAC's, each 6-bit level v as (v << 2) | (v >> 4).\n";

enum class Mode { Automatic, Window, Terminal, Screenshot };

struct Options {
    Mode mode = Mode::Automatic;
    std::string screenshotPath;
    int passes = 0;
    bool clockGiven = false;
    pc::DosTime clock{};
    bool passesGiven = false;
};

pc::Machine machine{};

[[noreturn]] void Fail(std::string_view message) {
    std::fprintf(stderr, "adintro: %.*s\n%.*s", static_cast<int>(message.size()), message.data(),
                 static_cast<int>(kUsage.size()), kUsage.data());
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

pc::DosTime LocalClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec),
            static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

void SetMode(Options& options, Mode mode) {
    if (options.mode != Mode::Automatic && options.mode != mode) Fail("choose one way to show it");
    options.mode = mode;
}

std::string_view NextArgument(int argc, char** argv, int& i) {
    if (i + 1 >= argc) Fail(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
            std::exit(kExitOk);
        } else if (argument == "--version") {
            std::printf("adintro %s\n", ADINTRO_VERSION);
            std::exit(kExitOk);
        } else if (argument == "--window") {
            SetMode(options, Mode::Window);
        } else if (argument == "--terminal") {
            SetMode(options, Mode::Terminal);
        } else if (argument == "--screenshot") {
            SetMode(options, Mode::Screenshot);
            options.screenshotPath = NextArgument(argc, argv, i);
            if (options.screenshotPath.empty()) Fail("--screenshot needs a file name");
        } else if (argument == "--passes") {
            if (!ParseNumber(NextArgument(argc, argv, i), 0, kMaxPasses, options.passes))
                Fail("--passes takes a whole number from 0 to 1000000");
            options.passesGiven = true;
        } else if (argument == "--clock") {
            if (!ParseClock(NextArgument(argc, argv, i), options.clock))
                Fail("--clock takes a time as HH:MM:SS.hh");
            options.clockGiven = true;
        } else {
            Fail("unknown argument " + std::string(argument));
        }
    }
    if (options.mode != Mode::Screenshot && (options.passesGiven || options.clockGiven))
        Fail("--passes and --clock go with --screenshot");
    return options;
}

int TakeStill(const Options& options) {
    pc::HeadlessHost host(AT_FDCWD);
    host.SetClock(options.clockGiven ? options.clock : LocalClock());
    pc::MachineBinding binding(machine, host);
    adintro::RunIntroPasses(options.passes);
    std::string error;
    if (!adintro::WriteStillPng(machine, options.screenshotPath, error)) {
        std::fprintf(stderr, "adintro: %s\n", error.c_str());
        return 1;
    }
    return kExitOk;
}

std::unique_ptr<pc::Host> OpenWindow(std::string& error) {
#if defined(TAVIK_HAVE_WINDOW)
    return pc::OpenWindowHost(error);
#else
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

std::unique_ptr<pc::Host> OpenHost(Mode mode) {
    std::string windowError;
    std::string terminalError;
    std::unique_ptr<pc::Host> host;
    if (mode == Mode::Window || (mode == Mode::Automatic && DisplayPresent())) {
        host = OpenWindow(windowError);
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
    std::unique_ptr<pc::Host> host = OpenHost(options.mode);
    if (host == nullptr) return kExitUsage;
    pc::MachineBinding binding(machine, *host);
    adintro::RunIntro();
}
