// What the file layer asks of and tells its host: a host that allows no folder names has
// every name with a folder part refused before anything is made, and each file complete
// under its name is reported with its real path (a link's target for a link), once, and
// only when the save worked. The table of file_layer_cases.h runs here on a temporary folder,
// and on the web build's folder in memory in memory_files_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "file_layer_cases.h"
#include "platform/dos_files.h"
#include "platform/file_errors.h"
#include "platform/host.h"

namespace pc {
namespace {

// A host of the table's, with a folder on disk.
using FolderHost = file_cases::TableHost;

class FileHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the XXXXXX, so the pattern has to be a writable
        // string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "file-host-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char real[PATH_MAX];
        // The temporary directory may itself be reached through a link; expected paths are built
        // from the resolved name because the host is told real paths.
        ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
        folder_ = real;
        std::filesystem::create_directory(folder_ + "/SUB");
        directory_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(directory_, 0);
    }
    void TearDown() override {
        close(directory_);
        std::filesystem::remove_all(folder_);
    }

    std::string folder_;
    int directory_ = -1;
};

TEST_F(FileHostTest, AHostWithoutFolderNamesHasEveryFolderPartRefused) {
    struct Case {
        const char* name;
        bool foldersAllowed;
        int error;
    };
    // A slash, a backslash and a drive prefix all count as a folder part. SUB/A.APP appears twice
    // to show that the host's answer decides, not the name.
    const Case cases[] = {
        {"SUB/A.APP", false, kFileErrorFolderName},
        {"/tmp/A.APP", false, kFileErrorFolderName},
        {"..\\A.APP", false, kFileErrorFolderName},
        {"C:A.APP", false, kFileErrorFolderName},
        {"A.APP", false, 0},
        {"SUB/A.APP", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto machine = std::make_unique<Machine>();
        FolderHost host(directory_, c.foldersAllowed);
        MachineBinding binding(*machine, host);
        // Starts at neither 0 nor a plausible result, so the success cases pass only if
        // CreateTextFile itself writes 0.
        int error = -100;
        TextFile* file = CreateTextFile(c.name, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(file != nullptr, c.error == 0);
        if (file != nullptr) DiscardTextFile(file);
    }
    EXPECT_STREQ(FileErrorText(kFileErrorFolderName), "a name here cannot have a folder part");
}

// The files of the fixture's folder, its SUB folder left alone.
class PosixFolder final : public file_cases::FileLayerFolder {
  public:
    PosixFolder(const std::string& path, int directory) : path_(path), directory_(directory) {}
    void Empty() override {
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            if (!entry.is_directory()) std::filesystem::remove(entry.path());
    }
    void Put(const std::string& name, const std::string& bytes) override {
        std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
    }
    bool Read(const std::string& name, std::string& bytes) override {
        std::ifstream in(path_ + "/" + name, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    int FileCount() override {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            count += entry.is_directory() ? 0 : 1;
        return count;
    }
    int Directory() override { return directory_; }

  private:
    std::string path_;
    int directory_;
};

TEST_F(FileHostTest, TheTableOfNamesAndSavesOfBothVariants) {
    PosixFolder folder(folder_, directory_);
    file_cases::RunCases(folder);
}

TEST_F(FileHostTest, TheHostHearsTheRealPathOfEachSavedFile) {
    // The old content makes the later read meaningful: finding the new text through REAL.APP
    // proves that the link's target was rewritten.
    std::ofstream(folder_ + "/REAL.APP") << "old";
    std::filesystem::create_symlink("REAL.APP", folder_ + "/LINK.APP");
    struct Case {
        const char* name;
        long faultBudget; // bytes before a write fault; -1: none
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"FORM.APP", -1, {folder_ + "/FORM.APP"}},
        {"SUB/FORM.APP", -1, {folder_ + "/SUB/FORM.APP"}},
        {"LINK.APP", -1, {folder_ + "/REAL.APP"}},
        {"FULL.APP", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto machine = std::make_unique<Machine>();
        machine->files.faultBudget = c.faultBudget;
        machine->files.faultError = ENOSPC;
        FolderHost host(directory_, true);
        MachineBinding binding(*machine, host);
        int error = 0;
        TextFile* file = CreateTextFile(c.name, error);
        ASSERT_NE(file, nullptr);
        // The newline goes out as CR LF, six bytes in all, so the FULL.APP budget of 3 runs out
        // partway.
        WriteToFile(file, "form\n");
        const int closed = CloseFile(file);
        EXPECT_EQ(closed, c.saved.empty() ? ENOSPC : 0);
        // After a failed close the file is still there to be discarded; after a successful one the
        // pointer is not used again.
        if (closed != 0) DiscardTextFile(file);
        // Comparing the whole list catches a second report as well as a missing or wrong one.
        EXPECT_EQ(host.saved, c.saved);
        if (c.saved.empty()) continue;
        std::ifstream in(c.saved.front(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "form\r\n");
    }
}

// Every code of our own has words of its own: none falls through to the C library's
// "Unknown error", and no two read alike.
TEST(FileErrors, EveryOwnCodeHasItsOwnText) {
    constexpr int kCodes[] = {kFileErrorEmptyName,     kFileErrorIsDirectory,
                              kFileErrorNotPlainFile,  kFileErrorFolderName,
                              kFileErrorTempNameTaken, kFileErrorDanglingLink,
                              kFileErrorForeignLink,   kFileErrorTooLarge,
                              kFileErrorNameTaken,     kFileErrorHiddenName};
    std::set<std::string> texts;
    for (const int code : kCodes) {
        SCOPED_TRACE(code);
        EXPECT_LT(code, 0);
        const std::string text = FileErrorText(code);
        EXPECT_NE(text, std::strerror(code));
        EXPECT_TRUE(texts.insert(text).second) << text;
    }
    EXPECT_STREQ(FileErrorText(0), "no error");
}

// The path shown at the keyboard: the user at home sees the folder, a caller the name only,
// and so does the user of a host that allows no folder names (the page); the host hears the
// whole path either way.
TEST_F(FileHostTest, ACallerIsShownTheNameAndTheHostHearsTheWholePath) {
    struct Case {
        NameRules rules;
        bool foldersAllowed;
        std::string shown;
    };
    const Case cases[] = {
        {NameRules::User, true, folder_ + "/SHOWN.APP"},
        {NameRules::User, false, "SHOWN.APP"},
        {NameRules::Caller, true, "SHOWN.APP"},
        {NameRules::Caller, false, "SHOWN.APP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + (c.foldersAllowed ? " (folders allowed)" : ""));
        std::filesystem::remove(folder_ + "/SHOWN.APP");
        auto machine = std::make_unique<Machine>();
        FolderHost host(directory_, c.foldersAllowed);
        host.rules = c.rules;
        MachineBinding binding(*machine, host);
        int error = 0;
        TextFile* file = CreateTextFile("SHOWN.APP", error);
        ASSERT_NE(file, nullptr);
        char shown[PATH_MAX];
        std::memset(shown, '#', sizeof shown);
        ASSERT_EQ(TextFilePath(file, shown, sizeof shown), 0);
        EXPECT_EQ(std::string(shown), c.shown);
        // Too small for the name and its NUL: an error, never a cut name.
        EXPECT_EQ(TextFilePath(file, shown, 5), ENAMETOOLONG);
        ASSERT_EQ(CloseFile(file), 0);
        EXPECT_EQ(host.saved, std::vector<std::string>{folder_ + "/SHOWN.APP"});
    }
}

} // namespace
} // namespace pc
