// appgen: the application generator. Options are read here; the run itself is the program
// flow on the emulated PC, presented by the host the options choose (the terminal unless
// told otherwise). Only the hosts this binary was built with are offered.
//
// The BBS connection host serves callers: --door reads a DOOR32.SYS drop file (comm type 2:
// its socket handle is the connection, with telnet), --door-stdio and --telnet take standard
// input and output as the connection, --ansi-bbs runs the ANSI-BBS profile in this terminal.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/kit/colour.h"
#include "platform/kit/command_line.h"
#include "platform/kit/output_profile.h"
#include "program_flow.h"
#include "screenshot.h"

#if defined(TAVIK_HAVE_TERMINAL)
#include "platform/terminal/terminal_host.h"
#endif
#if defined(TAVIK_HAVE_WINDOW)
#include "platform/window/window_host.h"
#endif
#if defined(TAVIK_HAVE_BBS)
#include "platform/bbs/bbs_host.h"
#include "platform/bbs/door32.h"
#endif

namespace {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr std::string_view kProgram = "appgen";

enum OptionId {
    kHelp,
    kVersion,
    kTerminal,
    kWindow,
    kScreenshot,
    kKeys,
    kColor,
    kCharset,
    kAnsiBbs,
    kDoor,
    kDoorStdio,
    kTelnet,
    kForms,
    kIdle,
    kLog,
};

// clang-format off
constexpr pc::cli::Option kOptions[] = {
    {kHelp, "help", 'h', false},
    {kVersion, "version", 'V', false},
#if defined(TAVIK_HAVE_TERMINAL)
    {kTerminal, "terminal", 0, false},
#endif
    {kColor, "color", 0, true},
#if defined(TAVIK_HAVE_TERMINAL) || defined(TAVIK_HAVE_BBS)
    {kCharset, "charset", 0, true},
#endif
#if defined(TAVIK_HAVE_WINDOW)
    {kWindow, "window", 0, false},
#endif
#if defined(TAVIK_HAVE_BBS)
    {kAnsiBbs, "ansi-bbs", 0, false},
    {kDoor, "door", 0, true},
    {kDoorStdio, "door-stdio", 0, false},
    {kTelnet, "telnet", 0, false},
    {kForms, "forms", 0, true},
    {kIdle, "idle", 0, true},
    {kLog, "log", 0, true},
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
#if defined(TAVIK_HAVE_TERMINAL) || defined(TAVIK_HAVE_BBS)
    "      --charset=SET      the screen's characters as utf8 or cp437 (default: utf8;\n"
    "                         cp437 for BBS callers and --ansi-bbs)\n"
#endif
#if defined(TAVIK_HAVE_WINDOW)
    "      --window           run in a window of its own\n"
#endif
#if defined(TAVIK_HAVE_BBS)
    "      --ansi-bbs         run in this terminal with only ANSI.SYS sequences and 16\n"
    "                         colours, in code page 437\n"
    "      --door=FILE        run as a BBS door from a DOOR32.SYS drop file: comm type 2\n"
    "                         is its socket with telnet, 0 and 1 standard input/output\n"
    "      --door-stdio       a door on standard input and output, whatever the drop\n"
    "                         file's comm type\n"
    "      --telnet           speak telnet on the connection (a telnet service from\n"
    "                         inetd or systemd: standard input and output)\n"
    "      --forms=DIR        where callers' forms go (default: the current folder)\n"
    "      --idle=MINUTES     end a caller's run after this long without a key\n"
    "                         (default 10; fractions allowed)\n"
    "      --log=FILE         add the callers' log lines to FILE (default: standard\n"
    "                         error)\n"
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
    "  2  the form could not be saved, a usage error, or appgen could not start;\n"
    "     for a caller also the time left or the idle time ran out\n";

enum class HostChoice { Terminal, Window, Screenshot, Bbs };

struct Options {
    HostChoice choice = HostChoice::Terminal;
    std::string screenshotPath;
    std::string keysPath;
    std::optional<pc::Charset> charset;
    bool ansiBbs = false;
    std::string doorPath;
    bool doorStdio = false;
    bool telnet = false;
    std::string formsPath;
    double idleMinutes = 10;
    std::string logPath;
};

inline constexpr double kMaxIdleMinutes = 24 * 60;

#if defined(TAVIK_HAVE_BBS)
constexpr std::string_view kChooseOneHost =
    "choose one of --terminal, --window, --screenshot and the BBS modes (--ansi-bbs, --door, "
    "--door-stdio, --telnet)";
#else
constexpr std::string_view kChooseOneHost = "choose one of --terminal, --window and --screenshot";
#endif

[[noreturn]] void UsageError(std::string_view message) {
    pc::cli::ReportUsageError(kProgram, message);
    std::exit(kExitUsage);
}

void Choose(Options& options, HostChoice wanted, bool& chosen) {
    if (chosen && wanted != options.choice) UsageError(kChooseOneHost);
    options.choice = wanted;
    chosen = true;
}

// A decimal number of minutes above 0 and at most a day.
bool ParseMinutes(std::string_view text, double& minutes) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    minutes = std::strtod(copy.c_str(), &end);
    return !copy.empty() && errno == 0 && end == copy.c_str() + copy.size() &&
           std::isfinite(minutes) && minutes > 0 && minutes <= kMaxIdleMinutes;
}

void ReadBbsOption(const pc::cli::Reader& reader, Options& options, bool& chosen) {
    switch (reader.id) {
    case kCharset: {
        pc::Charset charset{};
        if (!pc::ParseCharset(reader.value, charset)) UsageError("--charset takes utf8 or cp437");
        options.charset = charset;
        break;
    }
    case kAnsiBbs:
        Choose(options, HostChoice::Bbs, chosen);
        options.ansiBbs = true;
        break;
    case kDoor:
        Choose(options, HostChoice::Bbs, chosen);
        options.doorPath = reader.value;
        if (options.doorPath.empty()) UsageError("--door needs a drop file");
        break;
    case kDoorStdio:
        Choose(options, HostChoice::Bbs, chosen);
        options.doorStdio = true;
        break;
    case kTelnet:
        Choose(options, HostChoice::Bbs, chosen);
        options.telnet = true;
        break;
    case kForms:
        options.formsPath = reader.value;
        if (options.formsPath.empty()) UsageError("--forms needs a folder");
        break;
    case kIdle:
        if (!ParseMinutes(reader.value, options.idleMinutes))
            UsageError("--idle takes minutes, more than 0 and at most 1440");
        break;
    case kLog:
        options.logPath = reader.value;
        if (options.logPath.empty()) UsageError("--log needs a file name");
        break;
    default:
        break;
    }
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    bool chosen = false;
    pc::cli::Reader reader(argc, argv, kOptions);
    while (reader.Next()) {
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
            if (options.screenshotPath.empty()) UsageError("--screenshot needs a file name");
            break;
        case kColor: {
            pc::ColourTier tier{};
            if (!pc::ParseColourTier(reader.value, tier))
                UsageError("--color takes 16, 256 or 24bit");
            pc::OverrideColourTier(tier);
            break;
        }
        case kKeys:
            options.keysPath = reader.value;
            if (options.keysPath.empty()) UsageError("--keys needs a file name");
            break;
        default:
            ReadBbsOption(reader, options, chosen);
            break;
        }
    }
    if (!reader.error.empty()) UsageError(reader.error);
    if ((options.choice == HostChoice::Screenshot) != !options.keysPath.empty())
        UsageError("--screenshot and --keys go together");
    const bool caller = !options.doorPath.empty() || options.doorStdio || options.telnet;
    if (options.ansiBbs && caller) UsageError("--ansi-bbs is for this terminal, not for callers");
    if (!caller && (!options.formsPath.empty() || !options.logPath.empty()))
        UsageError("--forms and --log are for callers (--door, --door-stdio, --telnet)");
    return options;
}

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

#if defined(TAVIK_HAVE_BBS)
// Reads the drop file into the settings: the connection (comm type 2: the socket handle, with
// telnet; else standard input and output), the node, the alias and the time left.
bool ReadDropFile(const Options& options, pc::BbsSettings& settings, std::string& error) {
    FILE* file = std::fopen(options.doorPath.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read the drop file " + pc::cli::Printable(options.doorPath) + ": " +
                std::strerror(errno);
        return false;
    }
    char text[4096];
    const std::size_t size = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    pc::door32::DropFile drop;
    const char* reason = "";
    if (!pc::door32::Parse({text, size}, drop, reason)) {
        error = "the drop file " + pc::cli::Printable(options.doorPath) + ": " + reason;
        return false;
    }
    if (drop.commType == pc::door32::CommType::Telnet && !options.doorStdio) {
        settings.input = drop.handle;
        settings.output = drop.handle;
        settings.telnet = true;
    }
    settings.node = drop.node;
    std::snprintf(settings.alias, sizeof settings.alias, "%s", drop.alias.View().data());
    settings.timeLeftNanoseconds = drop.minutesLeft * pc::kNanosecondsPerMinute;
    return true;
}

// The BBS host as the options ask: a caller (door or telnet service) or this terminal.
std::unique_ptr<pc::Host> OpenBbsHost(const Options& options, std::string& error) {
    pc::BbsSettings settings;
    settings.program = kProgram;
    settings.caller = !options.ansiBbs;
    settings.telnet = options.telnet;
    settings.charset = pc::ChooseCharset(options.charset, pc::Profile::AnsiBbs);
    settings.idleNanoseconds = static_cast<std::int64_t>(
        options.idleMinutes * static_cast<double>(pc::kNanosecondsPerMinute));
    settings.savedStatus = appgen::kExitFinished;
    if (!options.doorPath.empty() && !ReadDropFile(options, settings, error)) return nullptr;
    if (!options.formsPath.empty()) {
        settings.formsDirectory =
            open(options.formsPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (settings.formsDirectory < 0) {
            error = "cannot open the forms folder " + pc::cli::Printable(options.formsPath) + ": " +
                    std::strerror(errno);
            return nullptr;
        }
    }
    if (!options.logPath.empty()) {
        settings.logDescriptor =
            open(options.logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
        if (settings.logDescriptor < 0) {
            error = "cannot open the log " + pc::cli::Printable(options.logPath) + ": " +
                    std::strerror(errno);
            return nullptr;
        }
    }
    auto host = std::make_unique<pc::BbsHost>(settings);
    if (!host->Open(error)) return nullptr;
    return host;
}
#endif

} // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    std::string error;
    if (options.choice == HostChoice::Screenshot) {
        if (appgen::TakeScreenshot(options.screenshotPath, options.keysPath, error)) return kExitOk;
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options.charset.has_value()) pc::OverrideCharset(*options.charset);
    static pc::Machine machine;
#if defined(TAVIK_HAVE_BBS)
    std::unique_ptr<pc::Host> host = options.choice == HostChoice::Bbs
                                         ? OpenBbsHost(options, error)
                                         : OpenHost(options.choice, error);
#else
    std::unique_ptr<pc::Host> host = OpenHost(options.choice, error);
#endif
    if (host == nullptr) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    pc::MachineBinding binding(machine, *host);
    appgen::runApplicationGenerator();
}
