// The field editor's key tables, run on a 5-cell field with guard bytes around its buffer.
#include <array>
#include <gtest/gtest.h>
#include <string>

#include "appgen/field_editor.h"
#include "appgen_run.h"
#include "platform/headless/headless_host.h"
#include "platform/keys.h"
#include "platform/text_console.h"

namespace {

using appgen_test::KeyScript;
using appgen_test::kLeft;
using appgen_test::kRight;

// Column and row count from 1, while the screen helpers count from 0, hence the - 1 in their
// calls.
constexpr std::int16_t kColumn = 10, kRow = 5, kLength = 5;
// No script here types this byte, so a changed guard means a write outside the field.
constexpr std::uint8_t kGuard = 0xA5;

struct Edited {
    std::array<std::uint8_t, kLength> cells{};
    std::string screen; // the strip's answer cells as shown
    int cursorColumn = 0;
    bool guardsIntact = false;
    int keysLeft = 0;
    bool stillEditing = false;
};

// Runs one field from a cleared machine and gathers the outcome whether Enter ended it or the keys
// ran out.
Edited Edit(const KeyScript& keys) {
    static pc::Machine machine;
    // The static machine would otherwise carry the previous case's screen and cursor over.
    machine = pc::Machine{};
    pc::HeadlessHost host(-1);
    for (const auto& key : keys.keys) host.AddKeystroke(key);
    pc::MachineBinding binding(machine, host);
    std::array<std::uint8_t, kLength + 2> buffer{};
    buffer.front() = kGuard;
    buffer.back() = kGuard;
    Edited result;
    try {
        // The editor gets the address after the first guard, so its cells 0 to 4 are buffer bytes
        // 1 to 5.
        appgen::editField(kColumn, kRow, buffer.data() + 1, kLength);
    } catch (const pc::ScriptEnded&) {
        // The editor asked for another key, so the field is still open. The cells and cursor are
        // read all the same.
        result.stillEditing = true;
    }
    std::copy(buffer.begin() + 1, buffer.end() - 1, result.cells.begin());
    result.screen = appgen_test::RowText(machine, kRow - 1, kColumn - 1, kLength);
    result.cursorColumn = machine.text.cursorColumn;
    result.guardsIntact = buffer.front() == kGuard && buffer.back() == kGuard;
    result.keysLeft = host.KeysLeft();
    return result;
}

struct Case {
    const char* name;
    KeyScript keys;
    std::array<std::uint8_t, kLength> cells;
    std::string screen;
    int cursorColumn; // before Enter
};

KeyScript K(std::string_view text) {
    return KeyScript{}.type(text);
}

// In the expected cells 0 means never written and 32 a stored blank. Right blanks the cell it
// arrives at if that is still 0: "a" and Right give 97, 0, 32. Moving onto the margin after the
// fifth cell stores nothing, and Backspace blanks the cell it goes back to.
TEST(FieldEditor, KeyTable) {
    const Case cases[] = {
        {"enter only", K(""), {0, 0, 0, 0, 0}, "     ", kColumn},
        {"abc", K("abc"), {97, 98, 99, 0, 0}, "abc  ", kColumn + 3},
        {"backspace blanks", K("abc\b\b"), {97, 32, 32, 0, 0}, "a    ", kColumn + 1},
        // the Right arrow keeps a typed character: screen and answer agree
        {"left x3 right",
         K("abc").ext(kLeft, 3).ext(kRight),
         {97, 98, 99, 0, 0},
         "abc  ",
         kColumn + 1},
        {"right blanks untouched", K("a").ext(kRight), {97, 0, 32, 0, 0}, "a    ", kColumn + 2},
        {"right from start", KeyScript{}.ext(kRight, 2), {0, 32, 32, 0, 0}, "     ", kColumn + 2},
        {"overwrite", K("abc").ext(kLeft, 2).type("X"), {97, 88, 99, 0, 0}, "aXc  ", kColumn + 2},
        {"full then more", K("abcdefg"), {97, 98, 99, 100, 101}, "abcde", kColumn + 5},
        {"right onto margin", K("abcd").ext(kRight, 3), {97, 98, 99, 100, 0}, "abcd ", kColumn + 5},
        {"edges do nothing",
         KeyScript{}.ext(kLeft).type("\b").type("abcde").ext(kRight),
         {97, 98, 99, 100, 101},
         "abcde",
         kColumn + 5},
        {"space stores blank", K(" a"), {32, 97, 0, 0, 0}, " a   ", kColumn + 2},
        {"30 31 127 accepted",
         K("\x1e\x1f\x7f"),
         {30, 31, 127, 0, 0},
         "\x1e\x1f\x7f  ",
         kColumn + 3},
        {"ignored bytes", K("\t\x1b\x03\x01\x1d\x80\xff\x82"), {0, 0, 0, 0, 0}, "     ", kColumn},
        {"codes 1-29 but Backspace and Enter do nothing",
         KeyScript{}.lowCodes({pc::key::kBackspace, pc::key::kEnter}),
         {0, 0, 0, 0, 0},
         "     ",
         kColumn},
        {"ignored extended keys",
         KeyScript{}.ext(72).ext(80).ext(71).ext(79).ext(82).ext(83).ext(59).ext(134),
         {0, 0, 0, 0, 0},
         "     ",
         kColumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The added Escape is ignored, so the run stops with the field open and shows the cursor
        // before Enter. The script is copied because type changes the one it is called on.
        const Edited before = Edit(KeyScript(c.keys).type("\x1b")); // never ends a field
        EXPECT_TRUE(before.stillEditing);
        EXPECT_EQ(before.cursorColumn, c.cursorColumn);
        // The z after Enter must stay in the queue; that is the one key expected to be left.
        const Edited edited = Edit(KeyScript(c.keys).enter().type("z"));
        EXPECT_EQ(edited.cells, c.cells);
        EXPECT_EQ(edited.screen, c.screen);
        EXPECT_TRUE(edited.guardsIntact);
        EXPECT_EQ(edited.keysLeft, 1) << "Enter must end the field and nothing after it is read";
    }
}

TEST(FieldEditor, DrawsStripInLightGreyOnBlue) {
    static pc::Machine machine;
    machine = pc::Machine{};
    pc::HeadlessHost host(-1);
    host.AddText("ab\r");
    pc::MachineBinding binding(machine, host);
    std::array<std::uint8_t, kLength> cells{};
    appgen::editField(kColumn, kRow, cells.data(), kLength);
    // Counted from 0, the strip covers columns 8 to 14: the five answer cells 9 to 13 and one
    // margin cell on each side. In 0x17 the 1 is the blue background and the 7 the light grey
    // text.
    for (int column = kColumn - 2; column < kColumn + kLength; ++column)
        EXPECT_EQ(appgen_test::AttrAt(machine, column, kRow - 1), 0x17) << column;
    // Columns 7 and 15, just outside the strip, must keep the cleared machine's attribute.
    EXPECT_EQ(appgen_test::AttrAt(machine, kColumn - 3, kRow - 1), 0x00);
    EXPECT_EQ(appgen_test::AttrAt(machine, kColumn + kLength, kRow - 1), 0x00);
    // Seven cells: a margin, "ab", three empty answer cells shown as blanks, and the other margin.
    EXPECT_EQ(appgen_test::RowText(machine, kRow - 1, kColumn - 2, kLength + 2), " ab    ");
}

} // namespace
