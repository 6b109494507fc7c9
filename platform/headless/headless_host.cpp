// The headless host: scripted keys, instant retraces, no output.
#include "headless_host.h"

namespace pc {

HeadlessHost::HeadlessHost(int directory) : directory_(directory) {}

void HeadlessHost::AddKeystroke(Keystroke keystroke) {
    script_.push_back(keystroke);
}

void HeadlessHost::AddText(std::string_view text) {
    // The cast keeps bytes above 127 as codes 128 to 255 even where char is signed.
    for (const char byte : text) script_.push_back({static_cast<std::uint8_t>(byte), 0});
}

void HeadlessHost::AddExtended(std::uint8_t scanCode) {
    script_.push_back({0, scanCode});
}

void HeadlessHost::WaitForKeystroke(Machine& machine) {
    // Counted before the check, so the call that throws ScriptEnded is included in WaitCount.
    ++waitCount_;
    if (next_ == script_.size()) throw ScriptEnded{};
    PushKeystroke(machine, script_[next_++]);
}

void HeadlessHost::PollKeyboard(Machine& machine) {
    // next_ moves on only when PushKeystroke returns true, so a key it turns down is offered again
    // at the next poll.
    if (next_ < script_.size() && PushKeystroke(machine, script_[next_])) ++next_;
}

void HeadlessHost::WaitForRetrace(Machine& machine) {
    ++machine.vga.retraceCount;
}

void HeadlessHost::EndProcess(Machine& machine, int status) {
    (void)machine;
    throw ProcessEnded{status};
}

} // namespace pc
