// A host with no screen and no clock, for tests and stills. Keys come from a script; every
// retrace happens at once; the files go to a folder the caller chooses. When the script runs
// out while the program waits for a key, WaitForKeystroke throws ScriptEnded; EndProcess
// throws ProcessEnded. Nothing here ever blocks.
#pragma once

#include <string_view>
#include <vector>

#include "platform/host.h"

namespace pc {

class HeadlessHost final : public Host {
  public:
    // directory: an open directory descriptor (or AT_FDCWD) for DOS file names.
    explicit HeadlessHost(int directory);

    // Script building: keys are delivered in order, one at a time, only when the program
    // waits for one (WaitForKeystroke) or polls (PollKeyboard delivers at most one per poll).
    void AddKeystroke(Keystroke keystroke);
    void AddText(std::string_view text);     // each byte as a keystroke with that character code
    void AddExtended(std::uint8_t scanCode); // character 0, then that scan code

    void SetClock(DosTime time) { clock_ = time; }
    int KeysLeft() const { return static_cast<int>(script_.size() - next_); }
    int WaitCount() const { return waitCount_; } // WaitForKeystroke calls so far

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override;
    void WaitForRetrace(Machine& machine) override;
    DosTime ReadClock() override { return clock_; }
    int FileDirectory() override { return directory_; }
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    int directory_;
    std::vector<Keystroke> script_;
    std::size_t next_ = 0;
    DosTime clock_{};
    int waitCount_ = 0;
};

} // namespace pc
