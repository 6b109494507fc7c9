// Runs the application generator on the headless host with a script of keys, in a folder of
// its own, and hands back the machine as the run left it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/pc.h"

namespace appgen_test {

inline constexpr std::uint8_t kUp = pc::scan::kUp, kLeft = pc::scan::kLeft,
                              kRight = pc::scan::kRight, kDown = pc::scan::kDown;

// Keys as the keyboard delivers them: text as characters, extended keys as 0 + scan code.
struct KeyScript {
    std::vector<pc::Keystroke> keys;
    KeyScript& type(std::string_view text);
    KeyScript& enter(int times = 1);
    KeyScript& ext(std::uint8_t scanCode, int times = 1);
    KeyScript& then(const KeyScript& more);
    // Character codes 1-29 with scan code 0 (PC glyphs typed as characters), but these.
    KeyScript& lowCodes(std::initializer_list<std::uint8_t> except);
};

// A temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const;               // sorted
    static std::vector<std::string> Names(int directory); // sorted, "." and ".." left out
  private:
    std::string path_;
    int fd_ = -1;
};

struct RunResult {
    bool finished = false; // reached EndProcess
    int status = -1;
    int keysLeft = 0;
    // A run cut short: the folder's names when the keys ran out, before the clean-up a killed
    // run gets from its signal handling (what SIGKILL would leave).
    std::vector<std::string> namesWhenCut;
    std::unique_ptr<pc::Machine> machine;
};

// startAttribute is the attribute the machine starts with (under the cursor at start).
// files: the machine's file table at start, e.g. with a write fault injected.
RunResult RunAppgen(const KeyScript& script, int directory,
                    std::uint8_t startAttribute = pc::kDefaultAttribute,
                    const pc::DosFiles& files = {});

// Screen reading helpers, 0-based column and row.
std::uint8_t CharAt(const pc::Machine& machine, int column, int row);
std::uint8_t AttrAt(const pc::Machine& machine, int column, int row);
std::string RowText(const pc::Machine& machine, int row, int column, int width);

std::vector<std::uint8_t> ReadFile(const std::string& path);

// Scripts for the pages: the file name, the general page's 20 fields, a section's fields.
KeyScript NameAndGeneral(std::string_view name);
int SectionFieldCount(int menuItem);
// From the menu with the bar on item 0: move to item, select, Enter through its fields.
KeyScript PickAndSkipSection(int menuItem);
KeyScript LeaveFromMenu(); // move to item 6, select, then one key on the final page

} // namespace appgen_test
