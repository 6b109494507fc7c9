// The web build's file layer, the folder in memory (platform/memory_files.h), compiled
// natively: the table of file_layer_cases.h that the POSIX files pass too, and what the page
// reads of the folder (the form saved last).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "file_layer_cases.h"
#include "platform/dos_files.h"
#include "platform/memory_files.h"

namespace pc {
namespace {

class MemoryFolderOfTests final : public file_cases::FileLayerFolder {
  public:
    void Empty() override { ClearMemoryFolder(); }
    // As the layer itself saves it: through a file closed under that name.
    void Put(const std::string& name, const std::string& bytes) override {
        auto machine = std::make_unique<Machine>();
        file_cases::TableHost host(Directory(), false);
        MachineBinding binding(*machine, host);
        int error = 0;
        TextFile* file = CreateTextFile(name.c_str(), error);
        ASSERT_NE(file, nullptr);
        std::memcpy(file->buffer, bytes.data(), bytes.size());
        file->used = bytes.size();
        ASSERT_EQ(CloseFile(file), 0);
    }
    bool Read(const std::string& name, std::string& bytes) override {
        std::span<const std::uint8_t> saved;
        if (!FindMemoryFile(name.c_str(), saved)) return false;
        bytes.assign(saved.begin(), saved.end());
        return true;
    }
    int FileCount() override { return MemoryFileCount(); }
    int Directory() override { return -1; }
};

TEST(MemoryFiles, TheTableOfNamesAndSavesOfBothVariants) {
    MemoryFolderOfTests folder;
    file_cases::RunCases(folder);
}

// The page offers the form saved last; a name saved again holds its new bytes, and a full
// folder refuses a new name while a saved one can still be saved again.
TEST(MemoryFiles, TheFolderKeepsEachNameOnceAndTellsTheLastSaved) {
    ClearMemoryFolder();
    EXPECT_EQ(LastSavedMemoryFile(), nullptr);
    auto machine = std::make_unique<Machine>();
    file_cases::TableHost host(-1, false);
    MachineBinding binding(*machine, host);
    struct Case {
        const char* name;
        const char* content;
        int closeError;
        const char* last;
    };
    const Case cases[] = {
        {"A.APP", "one\n", 0, "A.APP"},   {"B.APP", "two\n", 0, "B.APP"},
        {"A.APP", "three\n", 0, "A.APP"}, {"C.APP", "four\n", 0, "C.APP"},
        {"D.APP", "five\n", 0, "D.APP"},  {"E.APP", "six\n", ENOSPC, "D.APP"},
        {"B.APP", "seven\n", 0, "B.APP"},
    };
    static_assert(kMemoryFolderFiles == 4, "the cases fill the folder with D.APP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -100;
        TextFile* file = CreateTextFile(c.name, error);
        ASSERT_NE(file, nullptr);
        WriteToFile(file, c.content);
        EXPECT_EQ(CloseFile(file), c.closeError);
        if (c.closeError != 0) DiscardTextFile(file);
        ASSERT_NE(LastSavedMemoryFile(), nullptr);
        EXPECT_STREQ(LastSavedMemoryFile(), c.last);
    }
    std::span<const std::uint8_t> bytes;
    ASSERT_TRUE(FindMemoryFile("A.APP", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "three\r\n");
    ASSERT_TRUE(FindMemoryFile("B.APP", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "seven\r\n");
    EXPECT_FALSE(FindMemoryFile("E.APP", bytes));
    // Every open file is let go when the run is killed; none is saved by it.
    int error = 0;
    TextFile* open = CreateTextFile("F.APP", error);
    ASSERT_NE(open, nullptr);
    AbandonOpenFiles();
    EXPECT_FALSE(open->open);
    EXPECT_FALSE(FindMemoryFile("F.APP", bytes));
}

} // namespace
} // namespace pc
