// Where the form goes and how it reaches the disk: names that are paths, symbolic links in
// shared folders, files whose hard links and owner a rename would lose, a read-only folder,
// and a save that fails and is tried again under another name.
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "appgen_run.h"
#include "platform/dos_files.h"

namespace {

using namespace appgen_test;

constexpr uid_t kOtherUser = 65534; // nobody
constexpr std::size_t kShortestForm = 814;

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

struct stat StatOf(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

const KeyScript& WholeRun(const std::string& name) {
    static KeyScript script;
    script = NameAndGeneral(name).then(LeaveFromMenu());
    return script;
}

TEST(FormSaving, NameIsAPathAsOnDos) {
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.file("SUB").c_str(), 0755), 0);
    const int sub = open(folder.file("SUB").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct Case {
        std::string typed;
        int directory;
        std::string written; // below the test folder
    };
    const Case cases[] = {
        {"SUB/IN.APP", folder.fd(), "SUB/IN.APP"},
        {"SUB/../U.APP", folder.fd(), "U.APP"},
        {"../PAR.APP", sub, "PAR.APP"},
        {"./SUB//D.APP", folder.fd(), "SUB/D.APP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const RunResult run = RunAppgen(WholeRun(c.typed), c.directory);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(ReadFile(folder.file(c.written)).size(), kShortestForm);
    }
    close(sub);
}

// In a sticky, world-writable folder a link is followed only when its owner is the user or
// the folder's owner, as the kernel's fs.protected_symlinks has it; elsewhere always.
TEST(FormSaving, LinksInSharedFoldersAreFollowedOnlyFromTheirOwners) {
    if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder", 01777, 0, kOtherUser, false},
        {"the user's own link", 01777, kOtherUser, 0, true},
        {"the folder owner's link", 01777, kOtherUser, kOtherUser, true},
        {"a folder without the sticky bit", 0777, 0, kOtherUser, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string shared = folder.file("shared");
        ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        Write(shared + "/victim", "precious");
        ASSERT_EQ(symlink("victim", (shared + "/QUILL.APP").c_str()), 0);
        ASSERT_EQ(lchown((shared + "/QUILL.APP").c_str(), c.linkOwner, c.linkOwner), 0);
        const int directory = open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const KeyScript named = KeyScript{}.type("QUILL.APP").enter();
        const RunResult run = RunAppgen(c.followed ? WholeRun("QUILL.APP") : named, directory);
        close(directory);
        EXPECT_TRUE(S_ISLNK(StatOf(shared + "/QUILL.APP").st_mode));
        if (c.followed) {
            EXPECT_TRUE(run.finished);
            EXPECT_EQ(ReadFile(shared + "/victim").size(), kShortestForm);
            continue;
        }
        EXPECT_EQ(run.machine->text.cursorColumn, 27) << "the name is typed again";
        const std::string reason =
            "Cannot create \"QUILL.APP\": another user's link in a shared folder.";
        EXPECT_EQ(RowText(*run.machine, 22, 3, static_cast<int>(reason.size())), reason);
        EXPECT_EQ(Text(ReadFile(shared + "/victim")), "precious");
    }
}

// A rename would cut the other hard links, or give the file to the user who saves it: the
// form is written into the file itself. A file that is the user's alone is replaced.
TEST(FormSaving, HardLinksAndOwnerAreKept) {
    struct Case {
        const char* name;
        bool secondLink;
        bool otherOwner;
        bool inPlace;
    };
    const Case cases[] = {
        {"the user's own file", false, false, false},
        {"a file with two hard links", true, false, true},
        {"another user's file", false, true, true},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) {
            skipped = true;
            continue;
        }
        TempFolder folder;
        Write(folder.file("FORM.APP"), std::string(5000, 'o'));
        ASSERT_EQ(chmod(folder.file("FORM.APP").c_str(), 0640), 0);
        if (c.secondLink) {
            ASSERT_EQ(link(folder.file("FORM.APP").c_str(), folder.file("COPY").c_str()), 0);
        }
        if (c.otherOwner) {
            ASSERT_EQ(chown(folder.file("FORM.APP").c_str(), kOtherUser, kOtherUser), 0);
        }
        const struct stat before = StatOf(folder.file("FORM.APP"));
        const RunResult run = RunAppgen(WholeRun("FORM.APP"), folder.fd());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1);
        const struct stat after = StatOf(folder.file("FORM.APP"));
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(after.st_size, static_cast<off_t>(kShortestForm)) << "cut to the form's length";
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (c.secondLink) {
            EXPECT_EQ(ReadFile(folder.file("COPY")), ReadFile(folder.file("FORM.APP")));
        }
    }
    if (skipped) GTEST_SKIP() << "another user's file needs root";
}

// The exit status of a run as another user, in a child process: root drops to that user, so
// that folder permissions hold as they do for everyone else. -1 when it did not finish.
int RunAppgenAs(uid_t user, const KeyScript& script, int directory) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(user) != 0 || setuid(user) != 0) _exit(99);
        const RunResult run = RunAppgen(script, directory);
        _exit(run.finished ? run.status : 100);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) < 99 ? WEXITSTATUS(status) : -1;
}

// In a folder the user may not write to, a file the user may write is written in place; a
// new name there is refused.
TEST(FormSaving, ReadOnlyFolderWritesAWritableFileInPlace) {
    const bool root = geteuid() == 0;
    TempFolder folder;
    Write(folder.file("OPEN.APP"), "old form");
    const struct stat before = StatOf(folder.file("OPEN.APP"));
    if (root) {
        ASSERT_EQ(chown(folder.path().c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chown(folder.file("OPEN.APP").c_str(), kOtherUser, kOtherUser), 0);
    }
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    const int status = root ? RunAppgenAs(kOtherUser, WholeRun("OPEN.APP"), folder.fd())
                            : RunAppgen(WholeRun("OPEN.APP"), folder.fd()).status;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(StatOf(folder.file("OPEN.APP")).st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(folder.file("OPEN.APP")).size(), kShortestForm);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"OPEN.APP"});
    const int refused = root ? RunAppgenAs(kOtherUser, WholeRun("NEW.APP"), folder.fd())
                             : RunAppgen(WholeRun("NEW.APP"), folder.fd()).status;
    EXPECT_EQ(refused, -1) << "a new name in a read-only folder is typed again";
}

// The disk fills as the form is saved: the final page says why and asks for another name.
// The whole form is written under the next name, and again under the first one once the disk
// has room; a name that cannot be used there is asked for again.
TEST(FormSaving, FullDiskThenAnotherNameSaves) {
    const KeyScript toSave = NameAndGeneral("FULL.APP").then(LeaveFromMenu());
    TempFolder clean;
    ASSERT_TRUE(RunAppgen(WholeRun("FULL.APP"), clean.fd()).finished);
    const std::vector<std::uint8_t> expected = ReadFile(clean.file("FULL.APP"));
    struct Case {
        const char* name;
        KeyScript retry;
        std::string savedAs;
    };
    const Case cases[] = {
        {"another name", KeyScript{}.type("OTHER.APP").enter(), "OTHER.APP"},
        {"the same name", KeyScript{}.type("FULL.APP").enter(), "FULL.APP"},
        {"a folder's name, then another", KeyScript{}.type("SUB").enter().type("LAST.APP").enter(),
         "LAST.APP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_EQ(mkdir(folder.file("SUB").c_str(), 0755), 0);
        pc::DosFiles faulty;
        faulty.faultBudget = 700;
        faulty.faultError = ENOSPC;
        const RunResult asked = RunAppgen(toSave, folder.fd(), 0x07, faulty);
        ASSERT_FALSE(asked.finished);
        EXPECT_EQ(RowText(*asked.machine, 22, 3, 41),
                  "Cannot save \"FULL.APP\": the disk is full.");
        const std::string question = "Another name, or Enter alone to give up:";
        EXPECT_EQ(RowText(*asked.machine, 23, 3, 56), question + std::string(16, ' '));
        EXPECT_EQ(AttrAt(*asked.machine, 44, 23), 0x17) << "the name's strip";
        EXPECT_EQ(AttrAt(*asked.machine, 43, 23), 0x07);
        EXPECT_TRUE(RowText(*asked.machine, 24, 0, 80) == std::string(80, ' ')) << "row 25 empty";
        EXPECT_EQ(asked.machine->text.cursorRow, 24);
        EXPECT_EQ(asked.machine->text.cursorColumn, 46);
        EXPECT_EQ(asked.machine->text.cursorShape, pc::CursorShape::Normal);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"SUB"}) << "nothing partial is left";

        const RunResult saved =
            RunAppgen(KeyScript(toSave).then(c.retry), folder.fd(), 0x07, faulty);
        ASSERT_TRUE(saved.finished);
        EXPECT_EQ(saved.status, 1);
        EXPECT_EQ(ReadFile(folder.file(c.savedAs)), expected);
        EXPECT_EQ(folder.names().size(), 2u);
    }
}

} // namespace
