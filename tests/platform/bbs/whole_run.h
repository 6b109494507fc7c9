// The whole run that the caller tests play: a name, general answers with edits, then all six
// sections in a shuffled order with answers that say where they were typed, and the final
// page. Checkpoints are prefixes of the script at which the screens are compared; a caller's
// keys go out the way a person types them (TypingSteps), since the host drops the keys beyond
// the keyboard buffer, as the BIOS did.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/appgen/appgen_run.h"

namespace pc::test {

inline std::string SectionAnswer(int item, int field) {
    char text[16];
    std::snprintf(text, sizeof text, "s%df%d", item, field);
    return text;
}

// The name is WHOLE.APP; checkpoints gets the menu and each section's first answer.
inline appgen_test::KeyScript WholeRunScript(std::vector<appgen_test::KeyScript>& checkpoints) {
    using appgen_test::kDown;
    appgen_test::KeyScript keys;
    keys.type("WHOLE.APP").enter().type("Quill").enter().type("Jo Sampel\b\ble").enter();
    keys.type("01/02/75").enter().enter(7).type("colour text").ext(appgen_test::kLeft, 4);
    keys.ext(appgen_test::kRight).type("X").enter().enter(9);
    checkpoints = {keys};
    for (const int item : {3, 0, 5, 2, 4, 1}) {
        keys.ext(kDown, item).enter().type(SectionAnswer(item, 0));
        checkpoints.push_back(keys);
        keys.enter();
        for (int field = 1; field < appgen_test::SectionFieldCount(item); ++field)
            keys.type(SectionAnswer(item, field)).enter();
    }
    keys.ext(kDown, 6).enter().type("x");
    return keys;
}

// Keys sent at once, at most: well inside the keyboard buffer's 64 (what a person types while
// a screen is drawn).
inline constexpr std::size_t kTypingChunkKeys = 15;

// The prefixes of keys after which a typing person waits for the screen: every checkpoint,
// and between them steps of at most kTypingChunkKeys keys. The last one is at most
// kTypingChunkKeys keys short of the end (the keys that end the run have no screen to wait for).
inline std::vector<appgen_test::KeyScript>
TypingSteps(const appgen_test::KeyScript& keys,
            const std::vector<appgen_test::KeyScript>& checkpoints) {
    std::vector<appgen_test::KeyScript> steps;
    std::size_t sent = 0;
    std::size_t next = 0; // the next checkpoint
    while (keys.keys.size() - sent > kTypingChunkKeys || next < checkpoints.size()) {
        std::size_t end = sent + kTypingChunkKeys;
        if (next < checkpoints.size()) end = std::min(end, checkpoints[next].keys.size());
        if (next < checkpoints.size() && end == checkpoints[next].keys.size()) ++next;
        sent = end;
        appgen_test::KeyScript step;
        step.keys.assign(keys.keys.begin(), keys.keys.begin() + static_cast<long>(sent));
        steps.push_back(step);
    }
    return steps;
}

// The headless machine's screen after these keys.
inline TextScreen HeadlessScreen(const appgen_test::KeyScript& keys) {
    appgen_test::TempFolder folder;
    return appgen_test::RunAppgen(keys, folder.fd()).machine->text;
}

// Keys [from, to) of the script.
inline std::vector<Keystroke> KeysBetween(const appgen_test::KeyScript& keys, std::size_t from,
                                          std::size_t to) {
    return {keys.keys.begin() + static_cast<long>(from), keys.keys.begin() + static_cast<long>(to)};
}

// Types the keys as a person does (TypingSteps): each step's new keys go to send(keys), then
// check(expected, sent) gets the headless run's screen after the step and the count of keys
// sent. The keys after the last step, which end the run, are the caller's to send; returns the
// count sent before them.
template <class Send, class Check>
std::size_t TypeInSteps(const appgen_test::KeyScript& keys,
                        const std::vector<appgen_test::KeyScript>& checkpoints, Send send,
                        Check check) {
    std::size_t sent = 0;
    for (const appgen_test::KeyScript& step : TypingSteps(keys, checkpoints)) {
        send(KeysBetween(keys, sent, step.keys.size()));
        sent = step.keys.size();
        check(HeadlessScreen(step), sent);
    }
    return sent;
}

} // namespace pc::test
