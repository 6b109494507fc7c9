// Callers who try to write where they should not, over a real door connection: a table of
// names that leave the forms folder, hide a file, say nothing, take another caller's form or
// a link planted in the folder (each refused with its reason, the caller types another name,
// nothing outside the folder changes); and two callers racing for one name (both keep their
// forms: the second is told on the final page and saves under another name).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;
using test::CallerSession;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

std::string TelnetKeys(const KeyScript& script) {
    std::string bytes;
    for (const char c : test::TerminalBytes(script.keys)) {
        bytes += c;
        if (c == '\r') bytes += '\n';
    }
    return bytes;
}

bool RowHas(const CallerSession& session, int row, const std::string& text) {
    return ModelRow(session, row).find(text) != std::string::npos;
}

std::string Contents(const std::string& path) {
    const auto bytes = appgen_test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

TEST(HostileCaller, NamesOutsideTheRulesAreRefusedAndNothingOutsideChanges) {
    struct Case {
        std::string typed;
        std::string reason;
    };
    const Case cases[] = {
        {"../x", "a name here cannot have a folder part"},
        {"/etc/x", "a name here cannot have a folder part"},
        {"..\\x", "a name here cannot have a folder part"},
        {"C:X.APP", "a name here cannot have a folder part"},
        {".hidden", "a name may not start with a dot"},
        {"    ", "no file name was typed"},
        {"TAKEN.APP", "that name is already taken"},
        {"LINK.APP", "that name is already taken"},
        {"DANGLE.APP", "that name is already taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempFolder top;
        const std::string forms = top.file("forms");
        ASSERT_EQ(mkdir(forms.c_str(), 0755), 0);
        { std::ofstream(forms + "/TAKEN.APP") << "another caller's form"; }
        { std::ofstream(top.file("outside.txt")) << "the sysop's file"; }
        ASSERT_EQ(symlink(top.file("outside.txt").c_str(), (forms + "/LINK.APP").c_str()), 0);
        ASSERT_EQ(symlink(top.file("new.txt").c_str(), (forms + "/DANGLE.APP").c_str()), 0);

        CallerSession session;
        ASSERT_TRUE(session.Start(kAppgen, test::Link::DoorSocket, {"--forms", forms}, forms));
        session.Send(TelnetKeys(KeyScript().type(c.typed).enter()));
        const std::string message = "Cannot create \"" + c.typed + "\": " + c.reason + ".";
        EXPECT_TRUE(session.PumpUntil([&] { return RowHas(session, 22, message); }, kTimeout))
            << ModelRow(session, 22);
        session.Send(
            TelnetKeys(appgen_test::NameAndGeneral("GOOD.APP").then(appgen_test::LeaveFromMenu())));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 1);

        EXPECT_EQ(Names(forms),
                  (std::vector<std::string>{"DANGLE.APP", "GOOD.APP", "LINK.APP", "TAKEN.APP"}));
        EXPECT_EQ(top.names(), (std::vector<std::string>{"forms", "outside.txt"}));
        EXPECT_EQ(Contents(forms + "/TAKEN.APP"), "another caller's form");
        EXPECT_EQ(Contents(top.file("outside.txt")), "the sysop's file");
        struct stat status {};
        ASSERT_EQ(lstat((forms + "/GOOD.APP").c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0644 & ~Umask());
        EXPECT_EQ(access("/etc/x", F_OK), -1);
    }
}

// Both callers name their form RACE.APP on the first page, while neither is saved. The first to
// leave saves it; the second is told on the final page, keeps its answers, and saves them
// under the name it types there.
TEST(HostileCaller, TwoCallersRacingForOneNameBothKeepTheirForms) {
    TempFolder forms;
    CallerSession first;
    CallerSession second;
    ASSERT_TRUE(
        first.Start(kAppgen, test::Link::DoorSocket, {"--forms", forms.path()}, forms.path()));
    ASSERT_TRUE(
        second.Start(kAppgen, test::Link::DoorSocket, {"--forms", forms.path()}, forms.path()));
    const auto toFinalPage = [](std::string_view alias) {
        return KeyScript()
            .type("RACE.APP")
            .enter()
            .type(alias)
            .enter(20)
            .ext(appgen_test::kDown, 6)
            .enter();
    };
    first.Send(TelnetKeys(toFinalPage("Quill")));
    second.Send(TelnetKeys(toFinalPage("Jo Sampel")));
    const auto onFinalPage = [](CallerSession& session) {
        return session.PumpUntil([&] { return !session.model.cursorVisible; }, kTimeout);
    };
    ASSERT_TRUE(onFinalPage(first));
    ASSERT_TRUE(onFinalPage(second));
    EXPECT_TRUE(forms.names().empty()) << "nothing is saved before the last key";

    first.Send(TelnetKeys(KeyScript().type("x")));
    ASSERT_TRUE(first.WaitForExit(kTimeout));
    EXPECT_EQ(first.exitCode, 1);
    second.Send(TelnetKeys(KeyScript().type("x")));
    const std::string told = "Cannot save \"RACE.APP\": that name is already taken.";
    EXPECT_TRUE(second.PumpUntil([&] { return RowHas(second, 22, told); }, kTimeout))
        << ModelRow(second, 22);
    second.Send(TelnetKeys(KeyScript().type("RACE2.APP").enter()));
    ASSERT_TRUE(second.WaitForExit(kTimeout));
    EXPECT_EQ(second.exitCode, 1);

    EXPECT_EQ(forms.names(), (std::vector<std::string>{"RACE.APP", "RACE2.APP"}));
    EXPECT_NE(Contents(forms.file("RACE.APP")).find("Quill"), std::string::npos);
    EXPECT_NE(Contents(forms.file("RACE2.APP")).find("Jo Sampel"), std::string::npos);
    char formsPath[PATH_MAX];
    ASSERT_NE(realpath(forms.path().c_str(), formsPath), nullptr);
    EXPECT_EQ(second.ErrorText(), "appgen: node 3, alias \"Quill\", form \"" +
                                      std::string(formsPath) + "/RACE2.APP\", saved\n");
    EXPECT_TRUE(RowHas(second, 3, "Saved as RACE2.APP ")) << ModelRow(second, 3);
}

} // namespace
} // namespace pc
