// The abilities rule on what the entry says and on the environment: the alternate screen by
// the entry alone, cursor shapes by Ss or by the terminals known to take them (tmux around
// any TERM, VTE from 0.40), the DECRQM query always, synchronized updates never before the
// terminal's answer.
#include <gtest/gtest.h>

#include "platform/kit/terminal_abilities.h"

namespace pc {
namespace {

TEST(TerminalAbilities, TheRuleOnTheEntryAndTheEnvironment) {
    struct Case {
        const char* name;
        const char* term;
        TerminfoAbilities entry;
        TerminalSurroundings surroundings;
        bool alternateScreen;
        bool cursorShapes;
    };
    const TerminfoAbilities withBoth{true, true, true};
    const TerminfoAbilities caModeOnly{true, true, false};
    const TerminfoAbilities bare{true, false, false};
    const TerminfoAbilities none{};
    const Case cases[] = {
        {"xterm's entry", "xterm-256color", withBoth, {}, true, true},
        {"xterm by name, entry without Ss", "xterm", caModeOnly, {}, true, true},
        {"xterm by name, no entry: no alternate screen", "xterm-kitty", none, {}, false, true},
        {"GNU screen", "screen-256color", caModeOnly, {}, true, false},
        {"screen inside tmux", "screen", caModeOnly, {true, 0}, true, true},
        {"tmux by name", "tmux", caModeOnly, {}, true, true},
        {"Linux console", "linux", bare, {}, false, false},
        {"VTE 0.40 under another name", "vt220", bare, {false, 4000}, false, true},
        {"VTE before 0.40", "vt220", bare, {false, 3800}, false, false},
        {"vt100", "vt100", bare, {}, false, false},
        {"no TERM", nullptr, none, {}, false, false},
    };
    for (const Case& c : cases) {
        const TerminalAbilities abilities = AbilitiesOf(c.term, c.entry, c.surroundings);
        EXPECT_EQ(abilities.alternateScreen, c.alternateScreen) << c.name;
        EXPECT_EQ(abilities.cursorShapes, c.cursorShapes) << c.name;
        EXPECT_TRUE(abilities.askSynchronizedUpdates) << c.name;
        EXPECT_FALSE(abilities.synchronizedUpdates) << c.name;
    }
}

} // namespace
} // namespace pc
