// appgen: the application generator. Its own options are read here (help, version, colours,
// the headless --screenshot and its --keys, --read of saved forms and its --json, the
// questionnaire kit of --kit and --export-kit); the hosts'
// options, help lines and opening come from the host registry (host_registry.h), so only the hosts
// this binary was built with are offered. The run itself is the program flow on the emulated PC,
// presented by the host the options choose (the terminal unless told otherwise).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit_reader.h"
#include "launch.h"
#include "platform/host.h"
#include "platform/kit/colour.h"
#include "platform/kit/command_line.h"
#include "platform/kit/host_registry.h"
#include "program_flow.h"
#include "read_forms.h"
#include "screenshot.h"

namespace {

inline constexpr int kExitOk = 0;
// Also the status when no host opens or the screenshot cannot be made, and the same number as
// kExitFormNotSaved, so a calling script sees 2 for each of these failures.
inline constexpr int kExitUsage = 2;
inline constexpr std::string_view kProgram = "appgen";

enum OptionId {
    kHelp,
    kVersion,
    kScreenshot,
    kKeys,
    kColor,
    kRead,
    kJson,
    kLaunched,
    kKit,
    kExportKit
};

constexpr pc::cli::Option kOwnOptions[] = {
    {kHelp, "help", 'h', false}, {kVersion, "version", 'V', false},
    {kColor, "color", 0, true},  {kScreenshot, "screenshot", 0, true},
    {kKeys, "keys", 0, true},    {kRead, "read", 0, false},
    {kJson, "json", 0, false},   {kLaunched, "launched", 0, false},
    {kKit, "kit", 0, true},      {kExportKit, "export-kit", 0, true},
};

constexpr std::string_view kHelpHead =
    "Usage: appgen [OPTION]...\n"
    "  or:  appgen --read [--json] [--kit=DIR] FORM...\n"
    "  or:  appgen [--kit=DIR] --export-kit=DIR\n"
    "Tavik Application Generator v.30: fills in an application to join the Tavik art\n"
    "group, page by page, on an 80x25 colour text screen, and writes the answers to a\n"
    "form file (code page 437 text, CR LF line ends) under the name you type.\n"
    "\n"
    "Options:\n";

constexpr pc::HelpLine kOwnHelp[] = {
    {pc::HelpPlace::Colour,
     "      --color=TIER       colours for a terminal: 16, 256 or 24bit (default: from\n"
     "                         COLORTERM and TERM)\n"},
    {pc::HelpPlace::Still,
     "      --screenshot=FILE  no display: run on the key bytes of --keys (as a terminal\n"
     "                         sends them) and write the last screen as a 720x400 PNG\n"
     "      --keys=FILE        the key bytes for --screenshot; ESC [ = N w in them is\n"
     "                         a pause of N ms (ESC, a pause, q: Escape then q)\n"
     "      --read FORM...     no display: print each saved form as UTF-8 text\n"
     "      --json             with --read: one JSON object per form, its sections'\n"
     "                         labels and answers\n"},
    {pc::HelpPlace::Info,
     "      --kit=DIR          run the questionnaire the folder DIR defines (kit.toml\n"
     "                         and its screens as .bin or .ans) instead of the built-in\n"
     "                         one; with --read, read forms of that questionnaire\n"
     "      --export-kit=DIR   write the questionnaire (the built-in one, or that of\n"
     "                         --kit) into the folder DIR as kit.toml and .bin screens,\n"
     "                         and exit\n"
     "      --launched         as the desktop entries start it: forms go to the\n"
     "                         documents folder (XDG_DOCUMENTS_DIR), and in a\n"
     "                         terminal the end waits for a key\n"
     "  -h, --help             show this help and exit\n"
     "  -V, --version          show the version and exit\n"},
};

constexpr std::string_view kHelpEnd =
    "\n"
    "Keys:\n"
    "  fields     type to overwrite, Left/Right move, Backspace blanks the cell before\n"
    "             the cursor, Space a blank, Enter confirms the field\n"
    "  menu       Up/Down or Left/Right move the bar, Enter or Space selects\n"
    "  last page  any key ends the run\n"
    "\n"
    "Exit status:\n"
    "  0  help or version shown, the screenshot written, every FORM read, or the\n"
    "     kit exported\n"
    "  1  a finished run: the form is saved\n"
    "  2  the form could not be saved, a usage error, appgen could not start,\n"
    "     --read refused a file that is no form, or --screenshot could not read its\n"
    "     keys or write its picture, --kit refused its folder (the file, the line\n"
    "     or byte and the fault are shown) or --export-kit could not write; for a\n"
    "     caller also the time left or the idle\n"
    "     time ran out\n"
    "  129  the terminal or the caller was lost (a hang-up): the form is not saved\n";

struct Options {
    int chosen = pc::kNoHostChosen; // a host of the registry, or kOwnHostChosen: --screenshot
    std::string chosenBy;           // the option that made the choice: "--window"
    std::string screenshotPath;
    std::string keysPath;
    bool read = false;
    bool json = false;
    bool launched = false;
    std::string kitPath;
    std::string exportKitPath;
    std::vector<const char*> forms; // --read's operands, as argv holds them
};

constexpr pc::HostProgram kHostProgram = {pc::ProgramId::Appgen, kProgram, appgen::kExitFinished};

// Marked noreturn so that callers can go straight on after a failed check as if it had passed.
[[noreturn]] void UsageError(std::string_view message) {
    pc::cli::ReportUsageError(kProgram, message);
    std::exit(kExitUsage);
}

std::string OptionName(const pc::cli::Reader& reader) {
    return "--" + std::string(reader.name);
}

[[noreturn]] void ChooseOneHost(const Options& options, const pc::cli::Reader& reader) {
    UsageError(options.chosenBy + " and " + OptionName(reader) + " clash: " +
               pc::ChoiceMessage(pc::BuiltHosts(), pc::ProgramId::Appgen, "--screenshot"));
}

// Makes wanted the choice of the reader's option, or ends on a clash with an earlier one.
void Choose(const pc::cli::Reader& reader, int wanted, Options& options) {
    if (options.chosen == wanted) return;
    if (!pc::Choose(options.chosen, wanted)) ChooseOneHost(options, reader);
    options.chosenBy = OptionName(reader);
}

void ReadHostOption(const pc::cli::Reader& reader, Options& options) {
    bool conflict = false;
    const int before = options.chosen;
    const std::string error = pc::ReadHostOption(pc::BuiltHosts(), pc::ProgramId::Appgen, reader.id,
                                                 reader.value, options.chosen, conflict);
    if (conflict) ChooseOneHost(options, reader);
    if (options.chosen != before) options.chosenBy = OptionName(reader);
    if (!error.empty()) UsageError(error);
}

void ReadOwnOption(const pc::cli::Reader& reader, Options& options) {
    switch (reader.id) {
    case kHelp:
        pc::cli::ExitWithText(pc::HelpText(pc::BuiltHosts(), pc::ProgramId::Appgen, kHelpHead,
                                           kOwnHelp, kHelpEnd, {}));
    case kVersion:
        pc::cli::ExitWithText("appgen " TAVIK_VERSION "\nTavik Application Generator v.30\n");
    case kScreenshot:
        Choose(reader, pc::kOwnHostChosen, options);
        options.screenshotPath = reader.value;
        if (options.screenshotPath.empty())
            UsageError(pc::cli::ValueError("--screenshot needs a file name", reader.value));
        break;
    case kColor: {
        pc::ColourTier tier{};
        if (!pc::ParseColourTier(reader.value, tier))
            UsageError(pc::cli::ValueError("--color takes 16, 256 or 24bit", reader.value));
        pc::OverrideColourTier(tier);
        break;
    }
    case kRead:
        options.read = true;
        break;
    case kJson:
        options.json = true;
        break;
    case kLaunched:
        options.launched = true;
        break;
    case kKit:
        options.kitPath = reader.value;
        if (options.kitPath.empty())
            UsageError(pc::cli::ValueError("--kit needs a folder", reader.value));
        break;
    case kExportKit:
        options.exportKitPath = reader.value;
        if (options.exportKitPath.empty())
            UsageError(pc::cli::ValueError("--export-kit needs a folder", reader.value));
        break;
    case kKeys:
        options.keysPath = reader.value;
        if (options.keysPath.empty())
            UsageError(pc::cli::ValueError("--keys needs a file name", reader.value));
        break;
    default:
        break;
    }
}

void CheckReadOptions(const Options& options) {
    if (options.json && !options.read) UsageError("--json goes only with --read");
    if (!options.forms.empty() && !options.read)
        UsageError("unexpected argument '" + pc::cli::Printable(options.forms[0]) + "'");
    if (!options.read) return;
    if (options.chosen != pc::kNoHostChosen)
        UsageError("--read and " + options.chosenBy +
                   " clash: --read goes with no host option or --screenshot");
    if (options.forms.empty()) UsageError("--read needs the forms to read");
}

void CheckExportOption(const Options& options) {
    if (options.exportKitPath.empty()) return;
    if (options.read) UsageError("--export-kit and --read clash: --export-kit writes, then ends");
    if (options.launched || options.chosen != pc::kNoHostChosen)
        UsageError("--export-kit goes with no host option, --screenshot nor --launched");
}

void CheckLaunchedOption(const Options& options) {
    if (!options.launched) return;
    if (options.read) UsageError("--launched and --read clash: --launched is for a run");
    if (options.chosen == pc::kOwnHostChosen)
        UsageError("--launched and --screenshot clash: --launched is for a run");
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    pc::OptionTable table;
    pc::BuildOptionTable(pc::BuiltHosts(), pc::ProgramId::Appgen, kOwnOptions, table);
    pc::cli::Reader reader(argc, argv, table.View());
    reader.takesOperands = true;
    while (reader.Next()) {
        if (reader.id == pc::cli::kOperandId) {
            options.forms.push_back(reader.value.data()); // argv's own, NUL-terminated
        } else if (reader.id >= pc::kFirstHostOptionId) {
            ReadHostOption(reader, options);
        } else {
            ReadOwnOption(reader, options);
        }
    }
    if (!reader.error.empty()) UsageError(reader.error);
    CheckReadOptions(options);
    CheckLaunchedOption(options);
    CheckExportOption(options);
    if (options.chosen == pc::kOwnHostChosen && options.keysPath.empty())
        UsageError("--screenshot needs --keys");
    if (options.chosen != pc::kOwnHostChosen && !options.keysPath.empty())
        UsageError("--keys goes only with --screenshot");
    const std::string_view error =
        pc::CheckHostOptions(pc::BuiltHosts(), pc::ProgramId::Appgen, options.chosen);
    if (!error.empty()) UsageError(error);
    return options;
}

} // namespace

namespace {

// The kit of --kit, in storage that lasts the run; ends the process when it is refused, before
// any screen is drawn.
void UseKitFolder(const std::string& folder) {
    static appgen::KitStorage storage;
    appgen::KitProblem problem;
    if (!appgen::LoadKitFolder(folder.c_str(), storage, problem)) {
        std::fprintf(stderr, "appgen: %s\n",
                     appgen::KitProblemText(pc::cli::Printable(folder), problem).c_str());
        std::exit(kExitUsage);
    }
    appgen::UseKit(storage.kit);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    if (!options.kitPath.empty()) UseKitFolder(options.kitPath);
    if (!options.exportKitPath.empty()) {
        const std::string error =
            appgen::ExportKit(appgen::ActiveKit(), options.exportKitPath.c_str());
        if (error.empty()) return kExitOk;
        std::fprintf(stderr, "appgen: %s\n", pc::cli::Printable(error).c_str());
        return kExitUsage;
    }
    if (options.read) return appgen::ReadForms(options.forms, options.json);
    std::string error;
    if (options.chosen == pc::kOwnHostChosen) {
        if (appgen::TakeScreenshot(options.screenshotPath, options.keysPath, error)) return kExitOk;
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options.launched && !appgen::EnterDocumentsFolder(error)) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        return kExitUsage;
    }
    static pc::Machine machine;
    pc::HostFailures failures;
    std::unique_ptr<pc::Host> host =
        pc::OpenChosenHost(pc::BuiltHosts(), kHostProgram, options.chosen, failures);
    if (host == nullptr) {
        for (std::size_t i = 0; i < failures.count; ++i)
            std::fprintf(stderr, "appgen: %s\n", failures.failures[i].reason.c_str());
        if (failures.count == 0)
            std::fprintf(stderr,
                         "appgen: this appgen was built without a terminal or window host\n");
        return kExitUsage;
    }
    // A window whose output goes to no terminal keeps its ending itself.
    if (options.launched && isatty(STDOUT_FILENO) != 0 &&
        host->FileNameRules() == pc::NameRules::User)
        host = appgen::EndAfterAKey(std::move(host));
    pc::MachineBinding binding(machine, *host);
    appgen::runApplicationGenerator();
}
