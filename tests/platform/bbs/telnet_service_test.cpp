// appgen as a telnet service, with real programs around it: systemd-socket-activate accepts
// on the loopback and starts `appgen --telnet` per connection with the socket as standard
// input and output, as inetd does; the caller is Debian's telnet on a pseudo-terminal behind
// luit in code page 437, and the pseudo-terminal is read back with libvterm, which answers
// the cursor-position question before the first screen as a terminal does. A whole run of
// all six sections must show the headless run's screens and leave its form byte for byte in
// the forms folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/log_times.h"
#include "tests/platform/bbs/whole_run.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;

constexpr int kTimeout = 15'000;
const std::string kAppgen = TAVIK_APPGEN;

// luit 2 (code page 437): unpacked by tools/install-deps.sh, else one on PATH that says it
// is version 2 or later. Empty when there is none.
std::string FindLuit() {
    if (access(TAVIK_LUIT, X_OK) == 0) return TAVIK_LUIT;
    const std::string onPath = child_process::FindOnPath("luit");
    if (onPath.empty()) return {};
    child_process::Child child = child_process::Spawn({onPath, "-V"}, {});
    int status = 0;
    std::string output;
    std::string errors;
    child_process::WaitForExit(child, std::chrono::milliseconds(5000), status, &output, &errors);
    child_process::CloseChild(child);
    const std::string version = output + errors;
    const std::size_t dash = version.find("- ");
    return dash != std::string::npos && version.size() > dash + 2 && version[dash + 2] >= '2'
               ? onPath
               : std::string{};
}

// A port on the loopback that nothing listens on now.
int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// systemd-socket-activate listening for appgen; stopped with the object.
struct Service {
    child_process::Child child;
    ~Service() { child_process::CloseChild(child); }
    // Waits for its "Listening on" line; false when it did not come.
    bool Start(const std::string& activator, int port, const std::string& forms,
               const std::string& log) {
        child =
            child_process::Spawn({activator, "--inetd", "-l", "127.0.0.1:" + std::to_string(port),
                                  "-a", kAppgen, "--telnet", "--forms", forms, "--log", log},
                                 {});
        std::string errors;
        for (int i = 0; i < 500 && errors.find("Listening") == std::string::npos; ++i) {
            child_process::Drain(child.errors, errors);
            usleep(10'000);
        }
        return errors.find("Listening") != std::string::npos;
    }
};

TEST(TelnetService, WholeRunThroughTelnetAndLuitMatchesTheHeadlessRun) {
    const std::string activator = child_process::FindOnPath("systemd-socket-activate");
    const std::string telnet = child_process::FindOnPath("telnet");
    const std::string luit = FindLuit();
    if (activator.empty() || telnet.empty() || luit.empty())
        GTEST_SKIP() << "needs systemd-socket-activate, telnet and luit 2 (tools/install-deps.sh "
                        "--tests)";

    std::vector<KeyScript> checkpoints;
    const KeyScript keys = test::WholeRunScript(checkpoints);
    TempFolder headlessFolder;
    ASSERT_TRUE(appgen_test::RunAppgen(keys, headlessFolder.fd()).finished);
    const auto expectedForm = appgen_test::ReadFile(headlessFolder.file("WHOLE.APP"));

    TempFolder forms;
    TempFolder logs;
    const int port = FreePort();
    Service service;
    ASSERT_TRUE(service.Start(activator, port, forms.path(), logs.file("callers.log")));
    test::PtySession session(80, 25);
    session.answersQueries = true; // the first screen waits for the answer to CSI 6n
    START_OR_SKIP(session, "/usr/bin/env",
                  {"LC_ALL=C.UTF-8", luit, "-encoding", "CP 437", "--", telnet, "127.0.0.1",
                   std::to_string(port)},
                  {}, forms.path());
    const auto shows = [&](const TextScreen& screen) {
        return test::CompareShownRows(session.view, screen, ColourTier::Ansi16, kTextRows);
    };
    const TextScreen first = test::HeadlessScreen({});
    const auto seen = [&] {
        std::string rows;
        for (int row = 0; row < kTextRows; ++row) rows += session.view.RowText(row) + "\n";
        std::string errors;
        child_process::Drain(service.child.errors, errors);
        return rows + "activator: " + errors;
    };
    ASSERT_TRUE(session.PumpUntil([&] { return shows(first).empty(); }, kTimeout))
        << shows(first) << "\n"
        << seen();
    const std::size_t sent = test::TypeInSteps(
        keys, checkpoints,
        [&](const std::vector<Keystroke>& step) { session.Send(test::TerminalBytes(step)); },
        [&](const TextScreen& expected, std::size_t typed) {
            session.PumpUntil([&] { return shows(expected).empty(); }, kTimeout);
            EXPECT_EQ(shows(expected), "") << "after " << typed << " keys\n" << seen();
        });
    session.Send(test::TerminalBytes(test::KeysBetween(keys, sent, keys.keys.size())));
    ASSERT_TRUE(session.WaitForExit(kTimeout)) << "telnet did not end with the run\n" << seen();
    ASSERT_EQ(forms.names(), std::vector<std::string>{"WHOLE.APP"});
    EXPECT_EQ(appgen_test::ReadFile(forms.file("WHOLE.APP")), expectedForm);
    const auto log = appgen_test::ReadFile(logs.file("callers.log"));
    char formsPath[PATH_MAX];
    ASSERT_NE(realpath(forms.path().c_str(), formsPath), nullptr);
    EXPECT_EQ(test::WithoutLogTimes(std::string(log.begin(), log.end())),
              "appgen: node -, alias -, form \"" + std::string(formsPath) +
                  "/WHOLE.APP\", saved\n");
}

} // namespace
} // namespace pc
