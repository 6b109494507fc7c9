// The main menu's rules, read from the screen: which item carries the bar, what is entered.
#include <gtest/gtest.h>

#include "appgen_run.h"

namespace {

using namespace appgen_test;

constexpr std::uint8_t kBar = 0x1E, kItem = 0x06;

// The item under the bar, or -1 when the bar is not on exactly one item.
int BarItem(const pc::Machine& machine) {
    // A row counts only when all its 35 cells agree, so a bar that is half drawn or half erased
    // gives -1, as do two bars or none.
    int found = -1;
    for (int item = 0; item < 7; ++item) {
        const int row = 7 + item;
        bool bar = true, plain = true;
        for (int column = 21; column < 56; ++column) {
            bar = bar && AttrAt(machine, column, row) == kBar;
            plain = plain && AttrAt(machine, column, row) == kItem;
        }
        // Equal flags here mean that both are false: the row mixes the two attributes or has some
        // other one.
        if (bar == plain) return -1;
        if (bar) {
            if (found != -1) return -1;
            found = item;
        }
    }
    return found;
}

// One menu case: the keys are added after a fixed file name and general page, so each starts with
// the bar on item 0.
struct Case {
    const char* name;
    KeyScript keys; // after the general page
    int bar;
};

TEST(MainMenu, BarMoves) {
    // The bar does not wrap at either end, and right and left act as down and up: 3 - 1 = 2.
    // Capitals P, M, H and K are the arrow keys' second bytes read as letters, so "PPMHK" goes
    // down three and up two and ends on 1. After a section the bar is back on item 0, so
    // reselecting section 2 needs two steps down again.
    const Case cases[] = {
        {"starts on item 0", KeyScript{}, 0},
        {"up on item 0", KeyScript{}.ext(kUp), 0},
        {"down twice", KeyScript{}.ext(kDown, 2), 2},
        {"down stops at item 6", KeyScript{}.ext(kDown, 9), 6},
        {"right and left", KeyScript{}.ext(kRight, 3).ext(kLeft), 2},
        {"capital letters", KeyScript{}.type("PPMHK"), 1},
        {"lower case letters do nothing", KeyScript{}.type("pmhk"), 0},
        {"other keys do nothing", KeyScript{}.type("\x1b\t\x03").ext(71).ext(79), 0},
        {"codes 1-29 but Enter do nothing", KeyScript{}.lowCodes({pc::key::kEnter}), 0},
        {"reselecting a done section",
         KeyScript{}.then(PickAndSkipSection(2)).ext(kDown, 2).enter(), 2},
        {"back on item 0 after a section", KeyScript{}.then(PickAndSkipSection(4)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const RunResult run = RunAppgen(NameAndGeneral("M").then(c.keys), folder.fd());
        ASSERT_FALSE(run.finished);
        // With no keys left, the screen shows the state after the last key and not some earlier
        // stop.
        EXPECT_EQ(run.keysLeft, 0);
        EXPECT_EQ(BarItem(*run.machine), c.bar);
        EXPECT_EQ(run.machine->text.cursorShape, pc::CursorShape::Hidden);
        for (int item = 0; item < 7; ++item) EXPECT_EQ(CharAt(*run.machine, 21, 7 + item), ' ');
        EXPECT_EQ(RowText(*run.machine, 13, 21, 35), "    Leave Application Generator    ");
    }
}

TEST(MainMenu, SelectKeysEnterASection) {
    // Enter, Space and Alt+D (0, 32) select; the section page then shows its strips
    for (const KeyScript& select :
         {KeyScript{}.enter(), KeyScript{}.type(" "), KeyScript{}.ext(32)}) {
        TempFolder folder;
        const RunResult run = RunAppgen(NameAndGeneral("S").then(select), folder.fd());
        ASSERT_FALSE(run.finished);
        EXPECT_EQ(run.machine->text.cursorShape, pc::CursorShape::Normal);
        // The strip starts at column 5 with a blank and the answer at column 6, which the cursor,
        // counting from 1, reports as 7.
        EXPECT_EQ(run.machine->text.cursorColumn, 7);
        EXPECT_EQ(run.machine->text.cursorRow, 8);
        EXPECT_EQ(AttrAt(*run.machine, 5, 7), 0x17);
    }
}

TEST(MainMenu, DoneSectionIsNotEnteredAgain) {
    TempFolder folder;
    KeyScript keys = NameAndGeneral("D").then(PickAndSkipSection(0));
    const RunResult before = RunAppgen(keys, folder.fd());
    KeyScript again = keys;
    // The bar returns to item 0 after a section, so these three select keys all act on the section
    // just done.
    again.enter().type(" ").ext(32);
    TempFolder folder2;
    const RunResult after = RunAppgen(again, folder2.fd());
    ASSERT_FALSE(after.finished);
    // The whole screen must match the one before the select keys, so even a small mark or message
    // would fail.
    EXPECT_EQ(before.machine->text.cells, after.machine->text.cells);
    EXPECT_EQ(after.machine->text.cursorShape, pc::CursorShape::Hidden);
}

TEST(MainMenu, OnceAllSixAreDoneOnlyLeaveActs) {
    TempFolder folder;
    KeyScript keys = NameAndGeneral("ALL");
    for (int item = 0; item < 6; ++item) keys.then(PickAndSkipSection(item));
    KeyScript tries = keys;
    // Tries Enter on each finished section and then moves on. Had one opened, its page would have
    // taken the following keys and the bar would not end on item 6.
    for (int item = 0; item < 6; ++item) tries.enter().ext(kDown);
    const RunResult run = RunAppgen(tries, folder.fd());
    ASSERT_FALSE(run.finished);
    EXPECT_EQ(BarItem(*run.machine), 6);
    // Enter on the last item opens the final page and the letter is the key it waits for. The
    // earlier run is already over, so tries can be extended in place.
    const RunResult leave = RunAppgen(tries.enter().type("q"), folder.fd());
    EXPECT_TRUE(leave.finished);
    // Six sections with none written twice: the same size as when they are chosen in another
    // order.
    EXPECT_EQ(ReadFile(folder.file("ALL")).size(), 2663u);
}

} // namespace
