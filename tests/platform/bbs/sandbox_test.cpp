// A caller's run of appgen under tools/caller-sandbox.sh, the closest this machine allows to
// the sandbox of contrib/appgen-telnet@.service: the unit's own ExecStart, the connection
// handed in open as standard input and output (as systemd hands over an accepted socket, so
// the sandbox keeps a network of its own), the caller answering the negotiation and any
// cursor position query and typing all six sections. The form must be the headless run's
// byte for byte and the log line the journal's; while the run waits for keys the program is
// looked at from outside: no capabilities, no_new_privs, and none of the test's namespaces.
// Places outside the state directory refuse the form with the caller told why, and a shell
// in the same sandbox finds it read-only, its /tmp and processes private, and the host's
// loopback out of reach. What bwrap cannot mirror, the unit's seccomp settings, is held to a
// whole run traced with strace. Without bwrap or user namespaces the script falls back to
// setpriv: what that gives is checked, and each test reports a skip with the reason.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/bbs/telnet.h"
#include "platform/host.h"
#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/platform/bbs/whole_run.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;
using test::CallerSession;

constexpr int kTimeout = 15'000;
const std::string kAppgen = TAVIK_APPGEN;
const std::string kSandbox = TAVIK_CALLER_SANDBOX;
const std::string kUnit = TAVIK_TELNET_UNIT;
// The state directory inside the sandbox (StateDirectory=appgen), the folder it links to
// (DynamicUser=yes), as the program names it in its log line, and the user it runs as.
const std::string kStateDirectory = "/var/lib/appgen";
const std::string kStateFolder = "/var/lib/private/appgen";
constexpr int kSandboxUser = 61184;
// The mode of a caller's form under UMask=0027.
constexpr mode_t kFormMode = 0640;

// A cursor position query, and the report of a caller whose cursor is at the top left.
constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kCursorReport = "\x1b[1;1R";

// What the sandbox script can make here: bwrap's namespaces, or only setpriv's part.
struct Sandbox {
    bool namespaces = false;
    std::string reason; // why not, when not
};

// A program's standard output and error.
std::string RunProgram(const std::vector<std::string>& arguments,
                       const child_process::Environment& environment = {}) {
    child_process::Child child = child_process::Spawn(arguments, environment);
    int status = 0;
    std::string output;
    std::string errors;
    child_process::WaitForExit(child, std::chrono::milliseconds(kTimeout), status, &output,
                               &errors);
    child_process::CloseChild(child);
    return output + errors;
}

// The sandbox script's standard output and error for these arguments.
std::string RunSandboxScript(std::vector<std::string> arguments,
                             const child_process::Environment& environment = {}) {
    arguments.insert(arguments.begin(), kSandbox);
    return RunProgram(arguments, environment);
}

Sandbox ProbeSandbox() {
    std::string output = RunSandboxScript({"--probe"});
    if (!output.empty() && output.back() == '\n') output.pop_back();
    if (output == "bwrap") return {true, {}};
    const std::string fallback = "setpriv: ";
    if (output.rfind(fallback, 0) == 0) output.erase(0, fallback.size());
    return {false, output};
}

// The unit's ExecStart, split at blanks, with the program that was built.
std::vector<std::string> UnitCommand() {
    std::ifstream unit(kUnit);
    std::string line;
    std::vector<std::string> words;
    const std::string key = "ExecStart=";
    while (std::getline(unit, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream command(line.substr(key.size()));
        for (std::string word; command >> word;) words.push_back(word);
    }
    if (!words.empty()) words[0] = kAppgen;
    return words;
}

// The script's arguments for a run of the unit's command with --forms at formsInside.
std::vector<std::string> SandboxedRun(const std::string& formsOutside,
                                      const std::string& formsInside) {
    std::vector<std::string> arguments = {formsOutside};
    for (const std::string& word : UnitCommand()) {
        const bool formsValue = !arguments.empty() && arguments.back() == "--forms";
        arguments.push_back(formsValue ? formsInside : word);
    }
    return arguments;
}

// The telnet client's answers to the server's offers (WILL ECHO, WILL SGA, WILL BINARY,
// DO SGA, DO BINARY, DO NAWS), then its window size, 80 x 25.
std::string NegotiationAnswers() {
    using namespace telnet;
    // clang-format off
    constexpr std::uint8_t kAnswers[] = {
        kIac, kDo, kOptionEcho,
        kIac, kDo, kOptionSuppressGoAhead,
        kIac, kDo, kOptionBinary,
        kIac, kWill, kOptionSuppressGoAhead,
        kIac, kWill, kOptionBinary,
        kIac, kWill, kOptionWindowSize,
        kIac, kSubnegotiation, kOptionWindowSize, 0, kTextColumns, 0, kTextRows,
        kIac, kSubnegotiationEnd};
    // clang-format on
    return std::string(std::begin(kAnswers), std::end(kAnswers));
}

// A caller who answers each cursor position query as it arrives.
struct Caller {
    CallerSession session;
    std::size_t queriesAnswered = 0;

    void AnswerQueries() {
        std::size_t queries = 0;
        for (std::size_t at = session.data.find(kCursorQuery); at != std::string::npos;
             at = session.data.find(kCursorQuery, at + 1))
            ++queries;
        for (; queriesAnswered < queries; ++queriesAnswered) session.Send(kCursorReport);
    }
    template <typename Done>
    bool PumpUntil(Done done, int timeoutMilliseconds) {
        return session.PumpUntil(
            [&] {
                AnswerQueries();
                return done();
            },
            timeoutMilliseconds);
    }
    bool Shows(const TextScreen& screen) { return session.model.Compare(screen).empty(); }
};

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The value of a "Name:\tvalue" line of a /proc status file, "" when there is none.
std::string StatusField(const std::string& status, const std::string& name) {
    const std::size_t at = status.find("\n" + name + ":\t");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 3;
    return status.substr(start, status.find('\n', start) - start);
}

// The process named appgen at or below root: the script execs setpriv or bwrap, and bwrap
// starts its command below an init of its own. -1 when there is none.
pid_t FindAppgen(pid_t root) {
    std::vector<pid_t> family = {root};
    for (std::size_t next = 0; next < family.size(); ++next) {
        const pid_t pid = family[next];
        if (Slurp("/proc/" + std::to_string(pid) + "/comm") == "appgen\n") return pid;
        std::istringstream children(
            Slurp("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
        for (pid_t child = 0; children >> child;) family.push_back(child);
    }
    return -1;
}

std::string Namespace(const std::string& process, const std::string& kind) {
    char target[64] = {};
    const std::string link = "/proc/" + process + "/ns/" + kind;
    return readlink(link.c_str(), target, sizeof target - 1) > 0 ? target : "unreadable";
}

// The program as it runs: no capability in any set, no_new_privs and, in the sandbox, other
// namespaces than the test's.
void ExpectConfined(pid_t program, bool namespaces) {
    const std::string status = Slurp("/proc/" + std::to_string(program) + "/status");
    ASSERT_NE(status, "");
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(StatusField(status, set), "0000000000000000") << set;
    EXPECT_EQ(StatusField(status, "NoNewPrivs"), "1");
    // Without user namespaces a normal user cannot empty the bounding set.
    if (namespaces || geteuid() == 0) {
        EXPECT_EQ(StatusField(status, "CapBnd"), "0000000000000000");
    }
    if (!namespaces) return;
    for (const char* kind : {"user", "mnt", "pid", "ipc", "uts", "net"}) {
        const std::string theirs = Namespace(std::to_string(program), kind);
        EXPECT_NE(theirs, "unreadable") << kind;
        EXPECT_NE(theirs, Namespace("self", kind)) << kind;
    }
}

std::string RowText(const CallerSession& session, int row) {
    std::string text;
    for (int column = 0; column < kTextColumns; ++column)
        text += static_cast<char>(
            session.model.cells[static_cast<std::size_t>(CellOffset(column, row))]);
    return text;
}

// Starts the caller's run (program and arguments), answers the server's offers once they
// came and waits for the first screen.
void StartAndNegotiate(Caller& caller, const std::string& program,
                       const std::vector<std::string>& arguments, const std::string& folder) {
    ASSERT_TRUE(caller.session.Start(program, test::Link::StandardStreams, arguments, folder));
    ASSERT_TRUE(
        caller.PumpUntil([&] { return caller.session.telnetCommands.size() >= 18; }, kTimeout))
        << caller.session.ErrorText();
    caller.session.Send(NegotiationAnswers());
    ASSERT_TRUE(caller.PumpUntil([&] { return caller.Shows(test::HeadlessScreen({})); }, kTimeout))
        << caller.session.model.Compare(test::HeadlessScreen({})) << caller.session.ErrorText();
}

// Types the whole run as a person does, each step's screen the headless run's, and waits for
// the end.
void TypeWholeRun(Caller& caller, const KeyScript& keys,
                  const std::vector<KeyScript>& checkpoints) {
    const std::size_t sent = test::TypeInSteps(
        keys, checkpoints,
        [&](const std::vector<Keystroke>& step) { caller.session.Send(test::TelnetKeys(step)); },
        [&](const TextScreen& expected, std::size_t typed) {
            caller.PumpUntil([&] { return caller.Shows(expected); }, kTimeout);
            EXPECT_EQ(caller.session.model.Compare(expected), "") << "after " << typed << " keys";
        });
    caller.session.Send(test::TelnetKeys(test::KeysBetween(keys, sent, keys.keys.size())));
    ASSERT_TRUE(caller.session.WaitForExit(kTimeout));
    EXPECT_EQ(caller.session.exitCode, 1) << caller.session.ErrorText();
}

TEST(CallerSandbox, WholeRunUnderTheUnitsSandbox) {
    const Sandbox sandbox = ProbeSandbox();
    std::vector<KeyScript> checkpoints;
    const KeyScript keys = test::WholeRunScript(checkpoints);
    TempFolder headlessFolder;
    ASSERT_TRUE(appgen_test::RunAppgen(keys, headlessFolder.fd()).finished);
    const auto expectedForm = appgen_test::ReadFile(headlessFolder.file("WHOLE.APP"));

    TempFolder forms;
    const std::string formsInside = sandbox.namespaces ? kStateDirectory : forms.path();
    Caller caller;
    StartAndNegotiate(caller, kSandbox, SandboxedRun(forms.path(), formsInside), forms.path());
    if (HasFatalFailure()) return;
    const pid_t program = FindAppgen(caller.session.Pid());
    ASSERT_GT(program, 0);
    ExpectConfined(program, sandbox.namespaces);
    TypeWholeRun(caller, keys, checkpoints);
    if (HasFatalFailure()) return;
    ASSERT_EQ(forms.names(), std::vector<std::string>{"WHOLE.APP"});
    EXPECT_EQ(appgen_test::ReadFile(forms.file("WHOLE.APP")), expectedForm);
    struct stat form {};
    ASSERT_EQ(stat(forms.file("WHOLE.APP").c_str(), &form), 0);
    EXPECT_EQ(form.st_mode & 0777, kFormMode);
    // The journal's line: the folder as the program sees it.
    char formsPath[PATH_MAX];
    ASSERT_NE(realpath(forms.path().c_str(), formsPath), nullptr);
    const std::string shownFolder = sandbox.namespaces ? kStateFolder : formsPath;
    EXPECT_EQ(caller.session.ErrorText(),
              "appgen: node -, alias -, form \"" + shownFolder + "/WHOLE.APP\", saved\n");
    if (!sandbox.namespaces)
        GTEST_SKIP() << "no namespaces, only setpriv's part was checked: " << sandbox.reason;
}

// The system calls of a systemd-analyze set, nested sets opened: its listing is the set's
// name, then a name a line, with comments after a "#".
void AddSyscallSet(const std::string& analyzer, const std::string& set,
                   std::set<std::string>& calls, std::set<std::string>& opened) {
    if (!opened.insert(set).second) return;
    std::istringstream listing(RunProgram({analyzer, "syscall-filter", set}));
    std::string line;
    std::getline(listing, line);
    for (std::string word; listing >> word;) {
        if (word[0] == '#') {
            std::getline(listing, line);
        } else if (word[0] == '@') {
            AddSyscallSet(analyzer, word, calls, opened);
        } else {
            calls.insert(word);
        }
    }
}

// The unit's SystemCallFilter lines: the calls allowed, less those after a "~".
struct SyscallFilter {
    std::set<std::string> allowed;
    std::set<std::string> denied;
};

SyscallFilter UnitSyscallFilter(const std::string& analyzer) {
    SyscallFilter filter;
    std::set<std::string> opened;
    std::ifstream unit(kUnit);
    const std::string key = "SystemCallFilter=";
    for (std::string line; std::getline(unit, line);) {
        if (line.rfind(key, 0) != 0) continue;
        const bool deny = line.size() > key.size() && line[key.size()] == '~';
        std::istringstream names(line.substr(key.size() + (deny ? 1 : 0)));
        std::set<std::string> calls;
        for (std::string name; names >> name;) {
            opened.clear();
            if (name[0] == '@') {
                AddSyscallSet(analyzer, name, calls, opened);
            } else {
                calls.insert(name);
            }
        }
        (deny ? filter.denied : filter.allowed).merge(calls);
    }
    return filter;
}

// The calls appgen made, one line each, from strace's files (one a process, -ff): those
// after the execve of appgen, without strace's notes of signals and the end.
std::vector<std::string> AppgenCalls(const TempFolder& traces) {
    const std::string start = "execve(\"" + kAppgen + "\"";
    std::vector<std::string> calls;
    for (const std::string& name : traces.names()) {
        std::istringstream trace(Slurp(traces.file(name)));
        bool started = false;
        for (std::string line; std::getline(trace, line);) {
            started = started || line.rfind(start, 0) == 0;
            if (started && line.rfind("---", 0) != 0 && line.rfind("+++", 0) != 0)
                calls.push_back(line);
        }
    }
    return calls;
}

// What the unit's seccomp settings would refuse in one call, "" when nothing.
std::string Refusal(const std::string& call, const SyscallFilter& filter) {
    const std::string name = call.substr(0, call.find('('));
    if (filter.allowed.count(name) == 0 || filter.denied.count(name) != 0)
        return name + " (SystemCallFilter)";
    if (name == "socket" && call.find("AF_UNIX") == std::string::npos)
        return call + " (RestrictAddressFamilies)";
    if (call.find("PROT_WRITE|PROT_EXEC") != std::string::npos)
        return call + " (MemoryDenyWriteExecute)";
    if (name == "personality") return call + " (LockPersonality)";
    return {};
}

// The part of the unit the sandbox leaves out, its seccomp settings, checked on what a whole
// run in the sandbox really calls (strace outside it, following bwrap into it).
TEST(CallerSandbox, AWholeRunCallsOnlyWhatTheUnitsFilterAllows) {
#ifdef TAVIK_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime makes system calls of its own";
#endif
    const std::string strace = child_process::FindOnPath("strace");
    const std::string analyzer = child_process::FindOnPath("systemd-analyze");
    if (strace.empty() || analyzer.empty())
        GTEST_SKIP() << "needs strace and systemd-analyze (tools/install-deps.sh --tests)";
    const SyscallFilter filter = UnitSyscallFilter(analyzer);
    ASSERT_GT(filter.allowed.size(), 100u) << "the unit's @system-service, opened";
    ASSERT_GT(filter.denied.size(), 10u) << "the unit's ~@privileged @resources, opened";
    const Sandbox sandbox = ProbeSandbox();
    std::vector<KeyScript> checkpoints;
    const KeyScript keys = test::WholeRunScript(checkpoints);
    TempFolder forms;
    TempFolder traces;
    std::vector<std::string> arguments = {"-ff", "-qq", "-o", traces.file("call"), kSandbox};
    for (const std::string& word :
         SandboxedRun(forms.path(), sandbox.namespaces ? kStateDirectory : forms.path()))
        arguments.push_back(word);
    Caller caller;
    StartAndNegotiate(caller, strace, arguments, forms.path());
    if (HasFatalFailure()) return;
    TypeWholeRun(caller, keys, checkpoints);
    if (HasFatalFailure()) return;
    ASSERT_EQ(forms.names(), std::vector<std::string>{"WHOLE.APP"});
    const std::vector<std::string> calls = AppgenCalls(traces);
    ASSERT_GT(calls.size(), 100u) << "appgen's calls were not traced";
    std::set<std::string> refused;
    for (const std::string& call : calls)
        if (const std::string why = Refusal(call, filter); !why.empty()) refused.insert(why);
    std::string list;
    for (const std::string& why : refused) list += why + "\n";
    EXPECT_EQ(list, "") << "the unit would refuse these";
}

// The root and the folder that holds the state directory: the caller's name is refused with
// the reason under it, the run goes on until the caller hangs up (the log names the name
// last typed), and nothing is written anywhere.
TEST(CallerSandbox, PlacesOutsideTheStateDirectoryRefuseTheForm) {
    const Sandbox sandbox = ProbeSandbox();
    // bwrap: read-only mounts; setpriv: folders the unprivileged user may not write to.
    const std::string why =
        sandbox.namespaces ? "the disk is write-protected" : "permission denied";
    for (const std::string folder : {"/", "/var/lib"}) {
        SCOPED_TRACE(folder);
        TempFolder forms;
        Caller caller;
        ASSERT_TRUE(caller.session.Start(kSandbox, test::Link::StandardStreams,
                                         SandboxedRun(forms.path(), folder), forms.path()));
        caller.session.Send(NegotiationAnswers());
        caller.session.Send(test::TelnetKeys(KeyScript().type("REFUSED.APP").enter().keys));
        const std::string message = "Cannot create \"REFUSED.APP\": " + why + ".";
        ASSERT_TRUE(caller.PumpUntil(
            [&] { return RowText(caller.session, 22).find(message) != std::string::npos; },
            kTimeout))
            << RowText(caller.session, 22) << caller.session.ErrorText();
        caller.session.HangUp();
        ASSERT_TRUE(caller.session.WaitForExit(kTimeout));
        EXPECT_EQ(caller.session.exitCode, kHangUpStatus);
        EXPECT_EQ(
            caller.session.ErrorText(),
            "appgen: node -, alias -, form \"REFUSED.APP\", not saved (the caller hung up)\n");
        EXPECT_TRUE(forms.names().empty());
        EXPECT_NE(access((folder + "/REFUSED.APP").c_str(), F_OK), 0);
    }
    if (!sandbox.namespaces)
        GTEST_SKIP() << "no namespaces, only setpriv's part was checked: " << sandbox.reason;
}

// A listening socket on the host's loopback, the port it got.
struct Listener {
    int socket = -1;
    int port = 0;
    Listener() {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(socket, 1) == 0 &&
            getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~Listener() { close(socket); }
};

// The places a shell in the sandbox tries to write to; writable says where it may with bwrap
// (without namespaces /tmp and /var/tmp are the host's and are not asked about).
struct Place {
    std::string path;
    std::string probe; // the file it creates
    bool writable;
};

std::vector<Place> Places(const Sandbox& sandbox, const TempFolder& forms) {
    const std::string folder = sandbox.namespaces ? kStateDirectory : forms.path();
    return {
        {folder, folder + "/SANDBOX.PROBE", true},
        {"/", "/SANDBOX.PROBE", false},
        {"/etc", "/etc/SANDBOX.PROBE", false},
        {"/usr", "/usr/SANDBOX.PROBE", false},
        {"/var/lib", "/var/lib/SANDBOX.PROBE", false},
        // A name that is free outside: the test's own folder's, and more.
        {"/tmp", forms.path() + ".probe", true},
        {"/var/tmp", "/var/tmp/" + forms.path().substr(5) + ".probe", true},
    };
}

// A line "what: answer" for each thing the shell is asked.
std::string ShellScript(const std::vector<Place>& places, int port) {
    std::string script = R"sh(status() { grep "^$1:" /proc/self/status | cut -f2; }
for set in CapPrm CapEff CapAmb CapBnd NoNewPrivs; do echo "$set: $(status $set)"; done
echo "user: $(id -u)"
echo "processes: $(ls /proc | grep -c '^[0-9]')"
echo "home entries: $(find /home /root /run/user -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)"
echo "marker: ${TAVIK_SANDBOX_MARKER:-unset}"
echo "new user namespace: $(unshare --user true 2>/dev/null && echo made || echo refused)"
)sh";
    script += "echo \"loopback: $( (exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port) +
              ") 2>/dev/null && echo reached || echo refused)\"\n";
    for (const Place& place : places)
        script += "touch '" + place.probe + "' 2>/dev/null && echo '" + place.path +
                  ": writable' || echo '" + place.path + ": refused'\n";
    return script;
}

// The answer after "what: " in the shell's lines ("\n" first), "(none)" when it is missing.
std::string Answer(const std::string& shown, const std::string& what) {
    const std::size_t at = shown.find("\n" + what + ": ");
    if (at == std::string::npos) return "(none)";
    const std::size_t start = at + what.size() + 3;
    return shown.substr(start, shown.find('\n', start) - start);
}

TEST(CallerSandbox, AShellInTheSandboxFindsItClosed) {
    const Sandbox sandbox = ProbeSandbox();
    TempFolder forms;
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::vector<Place> places = Places(sandbox, forms);
    const std::string shown = "\n" + RunSandboxScript({forms.path(), "/bin/bash", "-c",
                                                       ShellScript(places, listener.port)},
                                                      {{"TAVIK_SANDBOX_MARKER", "outside"}});
    for (const char* set : {"CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(Answer(shown, set), "0000000000000000") << set << shown;
    // Without user namespaces a normal user cannot empty the bounding set.
    const bool dropsUser = sandbox.namespaces || geteuid() == 0;
    if (dropsUser) {
        EXPECT_EQ(Answer(shown, "CapBnd"), "0000000000000000");
    }
    EXPECT_EQ(Answer(shown, "NoNewPrivs"), "1");
    EXPECT_EQ(Answer(shown, "user"), std::to_string(dropsUser ? kSandboxUser : geteuid()));
    for (const Place& place : places) {
        const std::string answer = Answer(shown, place.path);
        if (sandbox.namespaces || !place.writable || place.path == forms.path()) {
            EXPECT_EQ(answer, place.writable ? "writable" : "refused") << place.path;
        }
        // What got out (the sandbox failed, or it is the host's /tmp) is not left behind.
        if (answer == "writable" && place.path != kStateDirectory && place.path != forms.path() &&
            access(place.probe.c_str(), F_OK) == 0) {
            EXPECT_FALSE(sandbox.namespaces) << place.probe << " was written on the host";
            unlink(place.probe.c_str());
        }
    }
    EXPECT_EQ(forms.names(), std::vector<std::string>{"SANDBOX.PROBE"});
    if (!sandbox.namespaces)
        GTEST_SKIP() << "no namespaces, only setpriv's part was checked: " << sandbox.reason;
    // bash, the command substitution's ls and grep, and bwrap's init: a few, not the host's.
    EXPECT_LE(std::stoi(Answer(shown, "processes")), 8) << shown;
    EXPECT_EQ(Answer(shown, "home entries"), "0");
    EXPECT_EQ(Answer(shown, "marker"), "unset");
    EXPECT_EQ(Answer(shown, "new user namespace"), "refused");
    EXPECT_EQ(Answer(shown, "loopback"), "refused");
}

} // namespace
} // namespace pc
