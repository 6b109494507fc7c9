// adintro's program entry: picks a host (window, pixel terminal, or the headless host for
// stills), binds it to the emulated PC and runs the intro. Its own options are read here; the
// hosts' options, help lines and opening come from the host registry (host_registry.h).
//
//   adintro                      window if a display is there, else the terminal
//   adintro --window | --terminal
//   adintro --screenshot FILE.png [--passes N] [--clock HH:MM:SS.hh]
//   adintro ... [--logo FILE.cel|FILE.png] [--message FILE.txt]
//   adintro --export-assets FOLDER
//
// A still runs start-up and N complete passes of the frame loop on the headless host (the
// clock gives the DOS time the random seed is taken from; without it, the local time) and
// writes the frame buffer as a 320x200 indexed PNG. A board's own logo and message are read
// (adintro/board_assets.h) before any host opens; a file that is refused ends the run with
// status 2 before anything is shown.
#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "adintro/board_assets.h"
#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/kit/clocks.h"
#include "platform/kit/colour.h"
#include "platform/kit/command_line.h"
#include "platform/kit/host_registry.h"
#include "platform/kit/still_png.h"
#include "platform/pc.h"

namespace {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
// The same bound is written out in the error message of --passes, so the two must change together.
inline constexpr int kMaxPasses = 1'000'000;

inline constexpr std::string_view kProgram = "adintro";

enum OptionId { kHelp, kVersion, kScreenshot, kPasses, kClock, kColor, kLogo, kMessage, kExport };

constexpr pc::cli::Option kOwnOptions[] = {
    {kHelp, "help", 'h', false},
    {kVersion, "version", 'V', false},
    {kScreenshot, "screenshot", 0, true},
    {kPasses, "passes", 0, true},
    {kClock, "clock", 0, true},
    {kColor, "color", 0, true},
    {kLogo, "logo", 0, true},
    {kMessage, "message", 0, true},
    {kExport, "export-assets", 0, true},
};

inline constexpr std::string_view kHelpHead =
    "Usage: adintro [OPTION]...\n"
    "The Tavik board advertisement intro: a logo over a turning star field and a\n"
    "message scroller, at the pace of a VGA's vertical retrace. Escape ends it and\n"
    "leaves a coloured credit line.\n"
    "\n"
    "Options:\n";

constexpr pc::HelpLine kOwnHelp[] = {
    {pc::HelpPlace::First,
     "      --logo=FILE        the board's own logo: a CEL, or an indexed or RGB(A)\n"
     "                         PNG of 320 columns and at most 111 rows\n"
     "      --message=FILE     the board's own scroller message: one line of at most\n"
     "                         255 characters of codes 32-126 (UTF-8 taken where a\n"
     "                         character stands for one); its closing blanks are the\n"
     "                         gap before it comes round again\n"
     "      --export-assets=FOLDER  write the built-in logo (logo.cel, logo.png) and\n"
     "                         message (message.txt) into FOLDER, to start from\n"},
    {pc::HelpPlace::Colour,
     "      --color=TIER       colours for the terminal (the pixels and the credit line):\n"
     "                         16, 256 or 24bit (default: from COLORTERM and TERM)\n"},
    {pc::HelpPlace::Still,
     "      --screenshot=FILE  no display: run start-up and N passes, write the frame as\n"
     "                         a 320x200 indexed PNG (its palette the DAC's, each 6-bit\n"
     "                         level v as (v << 2) | (v >> 4))\n"
     "      --passes=N         passes before the still is taken (default 0)\n"
     "      --clock=HH:MM:SS.hh  the time the stars are seeded from (default: now)\n"},
    {pc::HelpPlace::Info, "  -h, --help             show this help and exit\n"
                          "  -V, --version          show the version and exit\n"},
};

inline constexpr std::string_view kHelpKeys = "\n"
                                              "Keys:\n"
                                              "  Escape     ends the intro\n";

inline constexpr std::string_view kHelpEnd =
    "\n"
    "Exit status:\n"
    "  0  the intro ended, the still written, or help or version shown\n"
    "  1  the still or an exported file could not be written\n"
    "  2  a usage error, a logo or message file refused, or no display or terminal\n"
    "     to show it on\n"
    "  129  the terminal was lost (a hang-up)\n";

struct Options {
    int chosen = pc::kNoHostChosen; // a host of the registry, or kOwnHostChosen: --screenshot
    std::string chosenBy;           // the option that made the choice: "--window"
    std::string screenshotPath;
    int passes = 0;
    bool clockGiven = false;
    pc::DosTime clock{};
    bool passesGiven = false;
    std::string logoPath;    // empty: the built-in logo
    std::string messagePath; // empty: the built-in message
    std::string exportPath;  // given: export the built-in assets, show nothing
};

constexpr pc::HostProgram kHostProgram = {pc::ProgramId::Adintro, kProgram, kExitOk};

// Both ways of running bind this one machine; TakeStill also reads its picture back from it after
// the passes.
pc::Machine machine{};

// Used only while arguments are parsed, before any host is opened, so exiting here leaves no
// display to restore.
[[noreturn]] void Fail(std::string_view message) {
    pc::cli::ReportUsageError(kProgram, message);
    std::exit(kExitUsage);
}

// A logo or message file that is refused: its path, the place and the reason.
[[noreturn]] void Refuse(const std::string& error) {
    std::fprintf(stderr, "adintro: %s\n", error.c_str());
    std::exit(kExitUsage);
}

// On false, value may already hold the refused number: "2000000" for --passes is stored first and
// then fails the range test. Callers must not use it after a failure.
bool ParseNumber(std::string_view text, int low, int high, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters, as in "12x"; a number too large for int shows up
    // as an error code instead.
    return error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

// HH:MM:SS.hh, each field two digits.
bool ParseClock(std::string_view text, pc::DosTime& time) {
    // The length is tested first, so the separator indexes and the two-character fields below all
    // lie inside the text. "7:05:00.00" has 10 characters and is refused.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    // Fields are read as decimal, so "08" and "09" give 8 and 9 despite the leading zero.
    if (!ParseNumber(text.substr(0, 2), 0, 23, hours) ||
        !ParseNumber(text.substr(3, 2), 0, 59, minutes) ||
        !ParseNumber(text.substr(6, 2), 0, 59, seconds) ||
        !ParseNumber(text.substr(9, 2), 0, 99, hundredths))
        return false;
    // Assigned only once all four fields have passed, so a refused text leaves the caller's time
    // as it was. The largest value is 99, so the casts lose nothing.
    time = {static_cast<std::uint8_t>(hours), static_cast<std::uint8_t>(minutes),
            static_cast<std::uint8_t>(seconds), static_cast<std::uint8_t>(hundredths)};
    return true;
}

std::string OptionName(const pc::cli::Reader& reader) {
    return "--" + std::string(reader.name);
}

[[noreturn]] void ChooseOneWay(const Options& options, const pc::cli::Reader& reader) {
    Fail(options.chosenBy + " and " + OptionName(reader) + " clash: choose one way to show it");
}

void ReadHostOption(const pc::cli::Reader& reader, Options& options) {
    bool conflict = false;
    const int before = options.chosen;
    const std::string error = pc::ReadHostOption(pc::BuiltHosts(), pc::ProgramId::Adintro,
                                                 reader.id, reader.value, options.chosen, conflict);
    if (conflict) ChooseOneWay(options, reader);
    if (options.chosen != before) options.chosenBy = OptionName(reader);
    if (!error.empty()) Fail(error);
}

void ReadAssetOption(const pc::cli::Reader& reader, Options& options) {
    if (reader.value.empty()) Fail(OptionName(reader) + " needs a file name");
    std::string& path = reader.id == kLogo      ? options.logoPath
                        : reader.id == kMessage ? options.messagePath
                                                : options.exportPath;
    path = reader.value;
}

void ReadOwnOption(const pc::cli::Reader& reader, Options& options) {
    switch (reader.id) {
    case kHelp:
        pc::cli::ExitWithText(pc::HelpText(pc::BuiltHosts(), pc::ProgramId::Adintro, kHelpHead,
                                           kOwnHelp, kHelpKeys, kHelpEnd));
    case kVersion:
        pc::cli::ExitWithText("adintro " ADINTRO_VERSION "\nTavik board advertisement intro\n");
    case kScreenshot:
        if (options.chosen != pc::kOwnHostChosen) {
            if (!pc::Choose(options.chosen, pc::kOwnHostChosen)) ChooseOneWay(options, reader);
            options.chosenBy = OptionName(reader);
        }
        options.screenshotPath = reader.value;
        if (options.screenshotPath.empty())
            Fail(pc::cli::ValueError("--screenshot needs a file name", reader.value));
        break;
    case kPasses:
        if (!ParseNumber(reader.value, 0, kMaxPasses, options.passes))
            Fail(pc::cli::ValueError("--passes takes a whole number from 0 to 1000000",
                                     reader.value));
        options.passesGiven = true;
        break;
    case kColor: {
        pc::ColourTier tier{};
        if (!pc::ParseColourTier(reader.value, tier))
            Fail(pc::cli::ValueError("--color takes 16, 256 or 24bit", reader.value));
        pc::OverrideColourTier(tier);
        break;
    }
    case kLogo:
    case kMessage:
    case kExport:
        ReadAssetOption(reader, options);
        break;
    case kClock:
        if (!ParseClock(reader.value, options.clock))
            Fail(pc::cli::ValueError("--clock takes a time as HH:MM:SS.hh", reader.value));
        options.clockGiven = true;
        break;
    default:
        break;
    }
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    pc::OptionTable table;
    pc::BuildOptionTable(pc::BuiltHosts(), pc::ProgramId::Adintro, kOwnOptions, table);
    pc::cli::Reader reader(argc, argv, table.View());
    while (reader.Next()) {
        if (reader.id >= pc::kFirstHostOptionId) {
            ReadHostOption(reader, options);
        } else {
            ReadOwnOption(reader, options);
        }
    }
    if (!reader.error.empty()) Fail(reader.error);
    if (!options.exportPath.empty() &&
        (options.chosen != pc::kNoHostChosen || !options.logoPath.empty() ||
         !options.messagePath.empty() || options.passesGiven || options.clockGiven))
        Fail("--export-assets goes alone: it shows nothing");
    if (options.chosen != pc::kOwnHostChosen && options.passesGiven)
        Fail("--passes goes only with --screenshot");
    if (options.chosen != pc::kOwnHostChosen && options.clockGiven)
        Fail("--clock goes only with --screenshot");
    const std::string_view error =
        pc::CheckHostOptions(pc::BuiltHosts(), pc::ProgramId::Adintro, options.chosen);
    if (!error.empty()) Fail(error);
    return options;
}

// The board's own logo and message in place of the built-in ones, before any host opens.
void LoadBoardAssets(const Options& options) {
    std::string error;
    if (!options.logoPath.empty() &&
        !adintro::LoadLogoFile(options.logoPath.c_str(), adintro::boardLogo, error))
        Refuse(error);
    if (!options.messagePath.empty() &&
        !adintro::LoadMessageFile(options.messagePath.c_str(), adintro::scrollMessage, error))
        Refuse(error);
}

int ExportAssets(const Options& options) {
    std::string error;
    if (adintro::ExportAssets(options.exportPath, error)) return kExitOk;
    std::fprintf(stderr, "adintro: %s\n", error.c_str());
    return 1;
}

int TakeStill(const Options& options) {
    pc::HeadlessHost host(AT_FDCWD);
    // Must come before RunIntroPasses, because its start-up takes the random seed from this clock.
    host.SetClock(options.clockGiven ? options.clock : pc::LocalDosTime());
    // Declared after the host, so it is destroyed first and never outlives what it refers to.
    pc::MachineBinding binding(machine, host);
    // With the default of 0 passes only start-up runs: the logo is drawn, but no star or message
    // column yet.
    adintro::RunIntroPasses(options.passes);
    std::string error;
    if (!pc::WriteStillPng(machine, options.screenshotPath, error)) {
        std::fprintf(stderr, "adintro: %s\n", error.c_str());
        return 1;
    }
    return kExitOk;
}

// The chosen host, or the window when there is a display and then the terminal; the reasons
// of the hosts that did not open are told only when none did.
std::unique_ptr<pc::Host> OpenHost(const Options& options) {
    pc::HostFailures failures;
    std::unique_ptr<pc::Host> host =
        pc::OpenChosenHost(pc::BuiltHosts(), kHostProgram, options.chosen, failures);
    if (host != nullptr) return host;
    for (std::size_t i = 0; i < failures.count; ++i) {
        const pc::HostFailure& failure = failures.failures[i];
        std::fprintf(stderr, "adintro: no %.*s: %s\n", static_cast<int>(failure.noun.size()),
                     failure.noun.data(), failure.reason.c_str());
    }
    if (failures.count == 0)
        std::fprintf(stderr,
                     "adintro: no terminal: this adintro was built without the terminal host\n");
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    if (!options.exportPath.empty()) return ExportAssets(options);
    LoadBoardAssets(options);
    if (options.chosen == pc::kOwnHostChosen) return TakeStill(options);
    std::unique_ptr<pc::Host> host = OpenHost(options);
    if (host == nullptr) return kExitUsage;
    pc::MachineBinding binding(machine, *host);
    adintro::RunIntro();
}
