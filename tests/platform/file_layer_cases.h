// One table of cases for both variants of the file layer (dos_files.h): the POSIX files on a
// temporary folder (file_host_test.cpp) and the web build's folder in memory
// (memory_files_test.cpp), on a host that allows no folder names, as the page's. Each case
// names a file as typed, writes content and closes it; the table says what CreateTextFile and
// CloseFile answer, under which name the file is saved, with which bytes, and that a refused
// name leaves the folder as it was. A variant gives the folder's side (FileLayerFolder).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_errors.h"
#include "platform/host.h"

namespace pc::file_cases {

// What a variant's folder holds, read back the variant's way.
class FileLayerFolder {
  public:
    virtual ~FileLayerFolder() = default;
    virtual void Empty() = 0;
    virtual void Put(const std::string& name, const std::string& bytes) = 0;
    virtual bool Read(const std::string& name, std::string& bytes) = 0;
    virtual int FileCount() = 0;
    virtual int Directory() = 0;
};

class TableHost final : public Host {
  public:
    TableHost(int directory, bool foldersAllowed)
        : directory_(directory), foldersAllowed_(foldersAllowed) {}
    void WaitForKeystroke(Machine&) override { throw ScriptEnded{}; }
    void PollKeyboard(Machine&) override {}
    void WaitForRetrace(Machine& machine) override { ++machine.vga.retraceCount; }
    DosTime ReadClock() override { return {}; }
    int FileDirectory() override { return directory_; }
    bool FolderNamesAllowed() override { return foldersAllowed_; }
    NameRules FileNameRules() override { return rules; }
    void FileSaved(const char* path) override { saved.emplace_back(path); }
    [[noreturn]] void EndProcess(Machine&, int status) override { throw ProcessEnded{status}; }

    std::vector<std::string> saved;
    NameRules rules = NameRules::User;

  private:
    int directory_;
    bool foldersAllowed_;
};

struct Case {
    std::string typed;
    NameRules rules = NameRules::User;
    const char* before = nullptr; // the bytes of a file already saved under `saved`
    long faultBudget = -1;        // bytes saved before a write fault (ENOSPC); -1: none
    std::string content = "form\n";
    int createError = 0;
    int closeError = 0;
    const char* saved = nullptr;    // the name it is saved under; nullptr: none
    const char* retarget = nullptr; // after a failed save, the name typed next
};

inline std::vector<Case> Cases() {
    const std::string longest(kMaxFileNameBytes + 1, 'A');
    const std::string tooLarge(kFileBufferBytes + 1, 'x');
    const NameRules caller = NameRules::Caller;
    return {
        {.typed = "FORM.APP", .saved = "FORM.APP"},
        {.typed = "FORM.APP   ", .saved = "FORM.APP"}, // trailing blanks dropped, as DOS did
        {.typed = "SUB/A.APP", .createError = kFileErrorFolderName},
        {.typed = "/tmp/A.APP", .createError = kFileErrorFolderName},
        {.typed = "..\\A.APP", .createError = kFileErrorFolderName},
        {.typed = "C:A.APP", .createError = kFileErrorFolderName},
        {.typed = "", .createError = kFileErrorEmptyName},
        {.typed = "   ", .createError = kFileErrorEmptyName},
        {.typed = "..", .createError = kFileErrorIsDirectory},
        {.typed = ".", .createError = kFileErrorIsDirectory},
        {.typed = longest, .createError = ENAMETOOLONG},
        {.typed = "OLD.APP", .before = "old\r\n", .saved = "OLD.APP"}, // replaced
        {.typed = "OLD.APP",
         .rules = caller,
         .before = "old\r\n",
         .createError = kFileErrorNameTaken,
         .saved = "OLD.APP"},
        {.typed = ".HIDDEN", .rules = caller, .createError = kFileErrorHiddenName},
        {.typed = "NEW.APP", .rules = caller, .saved = "NEW.APP"},
        {.typed = "FULL.APP",
         .faultBudget = 3,
         .closeError = ENOSPC,
         .saved = "AGAIN.APP",
         .retarget = "AGAIN.APP"},
        {.typed = "BIG.APP", .content = tooLarge, .closeError = kFileErrorTooLarge},
    };
}

// The bytes a file of this content holds: every LF stored as CR LF.
inline std::string DosBytes(const std::string& content) {
    std::string bytes;
    for (const char c : content) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

inline std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Saves under the retarget name after the failed save: the whole content is still there.
inline void SaveElsewhere(TextFile* file, const Case& c) {
    if (c.retarget == nullptr) {
        DiscardTextFile(file);
        return;
    }
    ASSERT_EQ(RetargetTextFile(file, c.retarget), 0);
    ASSERT_EQ(CloseFile(file), 0);
}

inline void RunCase(FileLayerFolder& folder, const Case& c) {
    folder.Empty();
    if (c.before != nullptr) folder.Put(c.saved, c.before);
    const int filesBefore = folder.FileCount();
    auto machine = std::make_unique<Machine>();
    machine->files.faultBudget = c.faultBudget;
    machine->files.faultError = ENOSPC;
    TableHost host(folder.Directory(), false);
    host.rules = c.rules;
    MachineBinding binding(*machine, host);
    int error = -100;
    TextFile* file = CreateTextFile(c.typed.c_str(), error);
    EXPECT_EQ(error, c.createError);
    ASSERT_EQ(file != nullptr, c.createError == 0);
    if (file == nullptr) {
        EXPECT_EQ(folder.FileCount(), filesBefore) << "a refused name wrote a file";
        return;
    }
    WriteToFile(file, c.content);
    const int closed = CloseFile(file);
    EXPECT_EQ(closed, c.closeError);
    if (closed != 0) SaveElsewhere(file, c);
    std::vector<std::string> heard;
    for (const std::string& path : host.saved) heard.push_back(BaseName(path));
    EXPECT_EQ(heard,
              c.saved == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.saved});
    if (c.saved == nullptr) {
        EXPECT_EQ(folder.FileCount(), filesBefore) << "a failed save left a file";
        return;
    }
    std::string bytes;
    ASSERT_TRUE(folder.Read(c.saved, bytes));
    EXPECT_EQ(bytes, DosBytes(c.content));
    EXPECT_EQ(folder.FileCount(), filesBefore + (c.before == nullptr ? 1 : 0));
}

inline void RunCases(FileLayerFolder& folder) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.typed.substr(0, 20) + (c.rules == NameRules::Caller ? " (caller)" : ""));
        RunCase(folder, c);
    }
}

} // namespace pc::file_cases
