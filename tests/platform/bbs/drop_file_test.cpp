// Hostile drop files against appgen itself: each run is a child with a watchdog, so that a
// drop file that would block the open (a FIFO with no writer) fails the test instead of
// hanging it. Every refusal is exit status 2 with the reason on standard error, and nothing
// is written to what the drop file names. A huge time left, which once overflowed into
// nanoseconds, runs as a day.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/support/child_process.h"

namespace pc {
namespace {

using appgen_test::TempFolder;

const std::string kAppgen = TAVIK_APPGEN;
constexpr std::chrono::milliseconds kWatchdog{10'000};

struct Outcome {
    bool ended = false; // before the watchdog
    int status = -1;
    std::string errors;
};

Outcome RunDoor(const std::string& dropPath) {
    child_process::Child child =
        child_process::Spawn({kAppgen, "--door", dropPath, "--forms", "/tmp"}, {});
    Outcome outcome;
    int status = 0;
    outcome.ended = child_process::WaitForExit(child, kWatchdog, status, nullptr, &outcome.errors);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child_process::CloseChild(child);
    return outcome;
}

std::string DropText(const std::string& commType, const std::string& handle,
                     const std::string& minutes, const std::string& node) {
    return commType + "\r\n" + handle + "\r\n38400\r\nTest BBS\r\n7\r\nJo Sampel\r\nQuill\r\n" +
           "100\r\n" + minutes + "\r\n1\r\n" + node + "\r\n";
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DropFile, HostileFilesAreRefusedWithTheirReason) {
    TempFolder folder;
    const std::string base = folder.path() + "/";
    struct Case {
        std::string name;
        std::string path; // made by the setup below
        std::string message;
    };
    ASSERT_EQ(mkfifo((base + "fifo.sys").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((base + "folder.sys").c_str(), 0700), 0);
    WriteFile(base + "large.sys", DropText("0", "0", "30", "1") + std::string(64 * 1024, ' '));
    WriteFile(base + "lots.sys", DropText("0", "0", "lots", "1"));
    WriteFile(base + "negative.sys", DropText("0", "0", "-5", "1"));
    WriteFile(base + "node.sys", DropText("0", "0", "30", "3\x1b[2J"));
    WriteFile(base + "comm.sys", DropText("9", "0", "30", "1"));
    WriteFile(base + "short.sys", "0\r\n0\r\n");
    WriteFile(base + "closed.sys", DropText("2", "999", "30", "1"));
    const std::string prefix = "appgen: the drop file " + base;
    const std::vector<Case> kCases = {
        {"FIFO with no writer", base + "fifo.sys",
         prefix + "fifo.sys is a FIFO, not a regular file"},
        {"folder", base + "folder.sys", prefix + "folder.sys is a folder, not a regular file"},
        {"device", "/dev/zero", "appgen: the drop file /dev/zero is a device, not a regular file"},
        {"over 64 KiB", base + "large.sys", prefix + "large.sys is larger than 64 KiB"},
        {"minutes not a number", base + "lots.sys",
         prefix + "lots.sys, line 9 (minutes left) is not a number (0 to 2147483647): \"lots\""},
        {"minutes below 0", base + "negative.sys",
         prefix + "negative.sys, line 9 (minutes left) is out of range (0 to 2147483647): \"-5\""},
        {"node with an escape", base + "node.sys",
         prefix + "node.sys, line 11 (node) is not a number (0 to 65535): \"3\\x1b[2J\""},
        {"comm type", base + "comm.sys",
         prefix + "comm.sys, line 1 (comm type) is out of range (0, 1 or 2): \"9\""},
        {"too short", base + "short.sys", prefix + "short.sys has fewer than 11 lines"},
        {"closed handle", base + "closed.sys",
         prefix + "closed.sys, line 2 (comm handle): descriptor 999 is not open, not a socket"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunDoor(c.path);
        ASSERT_TRUE(outcome.ended) << "still running after the watchdog's time";
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')), c.message);
    }
}

// A comm type 2 handle that is a regular file (inherited by the program) is refused before
// a byte goes to it: no telnet offers, no screen.
TEST(DropFile, HandleThatIsARegularFileIsLeftUntouched) {
    TempFolder folder;
    const std::string target = folder.path() + "/target.txt";
    const std::string kept = "the BBS's own data\n";
    WriteFile(target, kept);
    const int handle = open(target.c_str(), O_RDWR); // inherited: no O_CLOEXEC
    ASSERT_GE(handle, 0);
    const std::string dropPath = folder.path() + "/door32.sys";
    WriteFile(dropPath, DropText("2", std::to_string(handle), "30", "1"));
    const Outcome outcome = RunDoor(dropPath);
    close(handle);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, "appgen: the drop file " + dropPath +
                                  ", line 2 (comm handle): " + "descriptor " +
                                  std::to_string(handle) + " is a regular file, not a socket\n");
    EXPECT_EQ(appgen_test::ReadFile(target), std::vector<std::uint8_t>(kept.begin(), kept.end()));
}

// 153722867 minutes once overflowed into nanoseconds and ended the run at once; now it counts
// as a day and the first screen shows (the asan preset runs this under UBSan too).
TEST(DropFile, HugeTimeLeftRunsAsADay) {
    TempFolder forms;
    for (const long minutes : {153722867L, 1L << 30, 2147483647L}) {
        SCOPED_TRACE(minutes);
        test::CallerSession session;
        ASSERT_TRUE(session.Start(kAppgen, test::Link::DoorSocket, {"--forms", forms.path()},
                                  forms.path(), minutes));
        EXPECT_TRUE(session.PumpUntil(
            [&] { return session.data.find("self-explanitory") != std::string::npos; }, 10'000))
            << session.ErrorText();
        EXPECT_EQ(session.data.find("time is used up"), std::string::npos);
        session.HangUp();
        ASSERT_TRUE(session.WaitForExit(10'000));
        EXPECT_EQ(session.exitCode, 129);
    }
}

} // namespace
} // namespace pc
