// The BBS connection host's entry in the host registry: appgen's BBS modes (--ansi-bbs,
// --door with a DOOR32.SYS, DOOR.SYS or DORINFOn.DEF drop file, --door-stdio, --telnet) and
// the callers' settings (--forms, --idle, --log, and --charset, which it shares with the
// terminal host). The options are kept here as read; on
// opening they become the host's BbsSettings, with the drop file's connection, node, alias
// and time left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "bbs_host.h"
#include "drop_file.h"
#include "platform/kit/host_registry.h"
#include "platform/kit/output_profile.h"
#include "platform/kit/small_file.h"

namespace pc {

namespace {

inline constexpr double kMaxIdleMinutes = 24 * 60;
inline constexpr std::size_t kDropFileBytes = 64 * 1024;
inline constexpr mode_t kLogMode = 0640;

enum BbsOption : std::size_t {
    kCharset,
    kAnsiBbs,
    kDoor,
    kDoorStdio,
    kTelnet,
    kForms,
    kIdle,
    kLog
};

// clang-format off
constexpr HostOption kAppgenOptions[] = {
    kCharsetOption,
    {"ansi-bbs", false, true, {HelpPlace::Hosts,
     "      --ansi-bbs         run in this terminal with only ANSI.SYS sequences and 16\n"
     "                         colours, in code page 437\n"}},
    {"door", true, true, {HelpPlace::Hosts,
     "      --door=FILE        run as a BBS door from a drop file (DOOR32.SYS, DOOR.SYS,\n"
     "                         DORINFOn.DEF): DOOR32.SYS comm type 2 is its socket with\n"
     "                         telnet; otherwise standard input/output\n"}},
    {"door-stdio", false, true, {HelpPlace::Hosts,
     "      --door-stdio       a door on standard input and output, whatever the drop\n"
     "                         file's comm type\n"}},
    {"telnet", false, true, {HelpPlace::Hosts,
     "      --telnet           speak telnet on the connection (a telnet service from\n"
     "                         inetd or systemd: standard input and output)\n"}},
    {"forms", true, false, {HelpPlace::Hosts,
     "      --forms=DIR        where callers' forms go (default: the current folder)\n"}},
    {"idle", true, false, {HelpPlace::Hosts,
     "      --idle=MINUTES     end a caller's run after this long without a key\n"
     "                         (default 10; fractions allowed)\n"}},
    {"log", true, false, {HelpPlace::Hosts,
     "      --log=FILE         add the callers' log lines to FILE (default: standard\n"
     "                         error)\n"}},
};
// clang-format on

// The options as read.
struct BbsChoice {
    bool ansiBbs = false;
    std::string doorPath;
    bool doorStdio = false;
    bool telnet = false;
    std::string formsPath;
    double idleMinutes = 10;
    std::string logPath;
};
BbsChoice choice;

bool Caller() {
    return !choice.doorPath.empty() || choice.doorStdio || choice.telnet;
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

// A value that must not be empty: "" or the error.
std::string_view Keep(std::string& kept, std::string_view value, std::string_view error) {
    kept = value;
    return kept.empty() ? error : std::string_view{};
}

std::string_view ReadBbsOption(ProgramId, std::size_t index, std::string_view value) {
    switch (index) {
    case kCharset:
        return ReadCharsetOption(value);
    case kAnsiBbs:
        choice.ansiBbs = true;
        return {};
    case kDoor:
        return Keep(choice.doorPath, value, "--door needs a drop file");
    case kDoorStdio:
        choice.doorStdio = true;
        return {};
    case kTelnet:
        choice.telnet = true;
        return {};
    case kForms:
        return Keep(choice.formsPath, value, "--forms needs a folder");
    case kIdle:
        if (!ParseMinutes(value, choice.idleMinutes))
            return "--idle takes minutes, more than 0 and at most 1440";
        return {};
    case kLog:
        return Keep(choice.logPath, value, "--log needs a file name");
    default:
        return {};
    }
}

// The caller options given, as a usage error names them: "--door and --telnet".
std::string CallerOptionsGiven() {
    std::string given;
    const auto add = [&given](bool was, const char* name) {
        if (!was) return;
        if (!given.empty()) given += " and ";
        given += name;
    };
    add(!choice.doorPath.empty(), "--door");
    add(choice.doorStdio, "--door-stdio");
    add(choice.telnet, "--telnet");
    return given;
}

std::string_view CheckBbsOptions(ProgramId, bool) {
    static std::string error;
    if (choice.ansiBbs && Caller()) {
        error = "--ansi-bbs is for this terminal, not with a caller's " + CallerOptionsGiven();
        return error;
    }
    if (!Caller() && (!choice.formsPath.empty() || !choice.logPath.empty())) {
        error = choice.formsPath.empty() ? "--log" : "--forms";
        error += " goes only with a caller's --door, --door-stdio or --telnet";
        return error;
    }
    return {};
}

bool ConnectionGiven() {
    return true;
}

// "the drop file PATH" and what is wrong with it (" is ...", ", line ...").
std::string DropFileError(std::string_view what) {
    return "the drop file " + cli::Printable(choice.doorPath) + std::string(what);
}

std::string DescribeFailure(const drop::Failure& failure) {
    if (failure.line == 0) return DropFileError(std::string(" has ") + failure.reason);
    char where[64];
    std::snprintf(where, sizeof where, ", line %d (%s) is %s", failure.line, failure.field,
                  failure.reason);
    return DropFileError(std::string(where) + " (" + failure.range + "): \"" +
                         cli::Printable(failure.value) + "\"");
}

// What kind of file a mode names, for a refusal.
const char* FileKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a regular file";
    return "not a regular file";
}

// The drop file's bytes into text: a regular file of at most kDropFileBytes (text holds one
// byte more, to tell a larger one).
bool LoadDropFile(std::span<std::uint8_t> text, std::size_t& size, std::string& error) {
    SmallFileRead read;
    if (ReadSmallFile(choice.doorPath.c_str(), text, read)) {
        size = read.size;
        if (size <= kDropFileBytes) return true;
        error = DropFileError(" is larger than 64 KiB");
    } else if (!read.opened) {
        error = "cannot read the drop file " + cli::Printable(choice.doorPath) + ": " +
                std::strerror(read.error);
    } else if (read.error != 0) {
        error = DropFileError(std::string(": ") + std::strerror(read.error));
    } else {
        error = DropFileError(std::string(" is ") + FileKind(read.mode) + ", not a regular file");
    }
    return false;
}

// A comm type 2 handle must be a socket: anything else (a file, a tty, nothing) is refused
// before a byte is written to it.
bool CheckSocket(int handle, std::string& error) {
    struct stat status {};
    if (fstat(handle, &status) == 0 && S_ISSOCK(status.st_mode)) return true;
    char what[96];
    std::snprintf(what, sizeof what, ", line 2 (comm handle): descriptor %d is %s, not a socket",
                  handle, fstat(handle, &status) == 0 ? FileKind(status.st_mode) : "not open");
    error = DropFileError(what);
    return false;
}

// Reads the drop file into the settings: the connection (DOOR32.SYS comm type 2: the socket
// handle, with telnet; else standard input and output), the node, the alias and the time left.
bool ReadDropFile(BbsSettings& settings, std::string& error) {
    static std::uint8_t text[kDropFileBytes + 1];
    std::size_t size = 0;
    if (!LoadDropFile(text, size, error)) return false;
    drop::Caller caller;
    drop::Failure failure;
    if (!drop::Read(choice.doorPath, {reinterpret_cast<const char*>(text), size}, caller,
                    failure)) {
        error = DescribeFailure(failure);
        return false;
    }
    if (caller.socket && !choice.doorStdio) {
        if (!CheckSocket(caller.handle, error)) return false;
        settings.input = caller.handle;
        settings.output = caller.handle;
        settings.telnet = true;
    }
    settings.node = caller.node;
    std::snprintf(settings.alias, sizeof settings.alias, "%s", caller.alias.View().data());
    settings.timeLeftNanoseconds = caller.minutesLeft * kNanosecondsPerMinute;
    if (caller.emulation == drop::kEmulationAscii) settings.ansiCheck = AnsiCheck::Refuse;
    return true;
}

// Opens path into descriptor (>= 0), or says why not as "cannot open the WHAT PATH: ...".
bool OpenNamed(const std::string& path, int flags, std::string_view what, int& descriptor,
               std::string& error) {
    descriptor = open(path.c_str(), flags, kLogMode);
    if (descriptor >= 0) return true;
    error = "cannot open the " + std::string(what) + " " + cli::Printable(path) + ": " +
            std::strerror(errno);
    return false;
}

// The settings as the options ask: a caller (door or telnet service) or this terminal.
bool BuildSettings(const HostProgram& program, BbsSettings& settings, std::string& error) {
    settings.program = program.name;
    settings.caller = !choice.ansiBbs;
    settings.telnet = choice.telnet;
    settings.charset = RunCharset(Profile::AnsiBbs);
    settings.idleNanoseconds =
        static_cast<std::int64_t>(choice.idleMinutes * static_cast<double>(kNanosecondsPerMinute));
    settings.savedStatus = program.finishedStatus;
    // The telnet service asks the caller's terminal; a door follows its drop file.
    const bool service = choice.telnet && choice.doorPath.empty() && !choice.doorStdio;
    if (service) settings.ansiCheck = AnsiCheck::Ask;
    if (!choice.doorPath.empty() && !ReadDropFile(settings, error)) return false;
    if (!choice.formsPath.empty() &&
        !OpenNamed(choice.formsPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC, "forms folder",
                   settings.formsDirectory, error))
        return false;
    settings.logTimes = !choice.logPath.empty();
    return choice.logPath.empty() ||
           OpenNamed(choice.logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, "log",
                     settings.logDescriptor, error);
}

std::unique_ptr<Host> OpenBbs(const HostProgram& program, std::string& error) {
    BbsSettings settings;
    if (!BuildSettings(program, settings, error)) return nullptr;
    auto host = std::make_unique<BbsHost>(settings);
    if (!host->Open(error)) return nullptr;
    return host;
}

} // namespace

extern const HostEntry kBbsEntry;
const HostEntry kBbsEntry = {
    .noun = "connection",
    .offers = {{
        {.served = true,
         .options = kAppgenOptions,
         .choiceWords = "the BBS modes (--ansi-bbs, --door, --door-stdio, --telnet)",
         .choiceIsGroup = true},
        {},
    }},
    .readOption = ReadBbsOption,
    .checkOptions = CheckBbsOptions,
    .canServe = ConnectionGiven,
    .open = OpenBbs,
};

} // namespace pc
