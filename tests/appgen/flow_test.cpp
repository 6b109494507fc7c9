// The run from start to banner: page compositions, the final screen, the file name, and the
// ways a form can fail to be made or saved.
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "appgen/screens/screens.h"
#include "appgen_run.h"
#include "platform/dos_files.h"

namespace {

using namespace appgen_test;

// Compares a whole row of raw cell bytes, characters and attributes together, so a wrong colour
// fails as surely as a wrong letter. The two row numbers are separate because a block may start
// lower on the screen: screen row 7 against block row 3 compares the block's bytes from 3 *
// kTextRowBytes up to 4 * kTextRowBytes.
bool RowsEqual(const pc::Machine& machine, int screenRow, const pc::ScreenBlock& block,
               int blockRow) {
    return std::equal(block.cells + blockRow * pc::kTextRowBytes,
                      block.cells + (blockRow + 1) * pc::kTextRowBytes,
                      machine.text.cells.begin() + screenRow * pc::kTextRowBytes);
}

// Blank means a space in the given attribute in each column. A zero cell would fail here even
// though it looks empty on the screen.
bool RowIsBlank(const pc::Machine& machine, int row, std::uint8_t attribute) {
    for (int column = 0; column < pc::kTextColumns; ++column)
        if (CharAt(machine, column, row) != ' ' || AttrAt(machine, column, row) != attribute)
            return false;
    return true;
}

constexpr std::uint8_t kStart = 0x1F; // a start attribute that shows where it is kept

// The script stops in the middle of the name, so the machine holds the screen as it stands while
// the field is still being edited.
TEST(ProgramFlow, FileNamePage) {
    TempFolder folder;
    const RunResult run = RunAppgen(KeyScript{}.type("ab"), folder.fd(), kStart);
    const pc::Machine& m = *run.machine;
    // The file name block covers rows 4 to 17 only; the rows above and below it must still be
    // those of the base screen.
    for (const int row : {0, 1, 2, 3, 18, 19, 20, 21}) {
        EXPECT_TRUE(RowsEqual(m, row, appgen::baseScreen, row)) << row;
    }
    for (int row = 4; row < 18; ++row) {
        if (row == 6) continue; // the name's input strip
        EXPECT_TRUE(RowsEqual(m, row, appgen::fileNameBlock, row - 4)) << row;
    }
    // The pages end at row 21, so the last three rows must keep the attribute the screen had at
    // the start.
    for (const int row : {22, 23, 24}) EXPECT_TRUE(RowIsBlank(m, row, kStart)) << row;
    // The strip is 14 cells wide: a blank, 12 cells for the name, a blank. The name therefore
    // starts at column 26.
    EXPECT_EQ(RowText(m, 6, 25, 14), " ab           ");
    // RowText and CharAt count from 0, the cursor from 1. The name starts at column 26, two
    // letters move on to 28, and the cursor reports 29; row 6 is reported as 7 in the same way.
    EXPECT_EQ(m.text.cursorColumn, 29);
    EXPECT_EQ(m.text.cursorRow, 7);
    EXPECT_EQ(m.text.cursorShape, pc::CursorShape::Normal);
}

TEST(ProgramFlow, SectionAndFinalPagesKeepTheMenuRows) {
    TempFolder folder;
    const KeyScript toMenu = NameAndGeneral("P");
    // Calls such as ext() and enter() change the script they are called on, so each run extends
    // its own copy of toMenu.
    const RunResult section =
        RunAppgen(KeyScript(toMenu).ext(kDown, 3).enter(), folder.fd(), kStart);
    // Row 20 is left out because a section page puts the editing help there; the next check covers
    // it.
    for (const int row : {0, 1, 2, 3, 18, 19, 21})
        EXPECT_TRUE(RowsEqual(*section.machine, row, appgen::menuScreen, row)) << row;
    EXPECT_TRUE(RowsEqual(*section.machine, 20, appgen::editHelpRow, 0));
    for (const int row : {22, 23, 24})
        EXPECT_TRUE(RowIsBlank(*section.machine, row, kStart)) << row;

    // Six steps down reach the last menu item and Enter opens the final page. The script gives no
    // further key, so the run stops with that page still on the screen.
    const RunResult final = RunAppgen(KeyScript(toMenu).ext(kDown, 6).enter(), folder.fd(), kStart);
    const pc::Machine& m = *final.machine;
    for (const int row : {0, 1, 2, 3})
        EXPECT_TRUE(RowsEqual(m, row, appgen::menuScreen, row)) << row;
    // The final block is 18 rows high and replaces rows 4 to 21, so the menu's lower rows 18 to 21
    // go too, unlike on a section page.
    for (int row = 4; row < 22; ++row)
        EXPECT_TRUE(RowsEqual(m, row, appgen::finalInfoBlock, row - 4)) << row;
    for (const int row : {22, 23, 24}) EXPECT_TRUE(RowIsBlank(m, row, kStart)) << row;
    EXPECT_EQ(m.text.cursorShape, pc::CursorShape::Hidden);
}

TEST(ProgramFlow, FinalScreenAndExitStatus) {
    TempFolder folder;
    const RunResult run =
        RunAppgen(NameAndGeneral("END").then(LeaveFromMenu()), folder.fd(), kStart);
    ASSERT_TRUE(run.finished);
    // 1 is the status of a run that saved its form; giving up after a write error ends with 2.
    EXPECT_EQ(run.status, 1);
    const pc::Machine& m = *run.machine;
    EXPECT_EQ(RowText(m, 0, 0, 34), "\xFA Tavik Application Generator v.30");
    const std::string banner = std::string("\xFA ") + appgen::kAuthorCredit;
    EXPECT_EQ(RowText(m, 1, 0, static_cast<int>(banner.size())), banner);
    // The cell after the credit must be blank, which shows that nothing of the earlier page is
    // left behind the shorter banner text.
    EXPECT_EQ(CharAt(m, static_cast<int>(banner.size()), 1), ' ');
    // The run started in kStart, so finding 0x07 in every cell proves that the exit sets its own
    // attribute and does not bring back the starting one.
    for (int row = 0; row < pc::kTextRows; ++row)
        for (int column = 0; column < pc::kTextColumns; ++column)
            EXPECT_EQ(AttrAt(m, column, row), 0x07);
    for (int row = 2; row < pc::kTextRows; ++row) EXPECT_TRUE(RowIsBlank(m, row, 0x07)) << row;
    // Counted from 1, this is the first column of row index 3: two banner rows, one empty row,
    // then the cursor.
    EXPECT_EQ(m.text.cursorColumn, 1);
    EXPECT_EQ(m.text.cursorRow, 4);
    EXPECT_EQ(m.text.cursorShape, pc::CursorShape::Normal);
}

TEST(ProgramFlow, FileNameIsTheCellsUpToTheFirstZero) {
    struct Case {
        KeyScript keys;
        std::string name;
    };
    // The field takes 12 characters, so "MORE" is dropped. Backspace leaves a space and not a
    // zero, so the name becomes "NAME. " with the space at its end. In the last case the arrows
    // only move the cursor, and "C" lands after "AB".
    const Case cases[] = {
        {KeyScript{}.type("ABCDEFGH.TXT"), "ABCDEFGH.TXT"},
        {KeyScript{}.type("ABCDEFGH.TXTMORE"), "ABCDEFGH.TXT"},
        {KeyScript{}.type("NAME.X\b"), "NAME. "},
        {KeyScript{}.type("AB").ext(kLeft, 2).ext(kRight, 2).type("C"), "ABC"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The first Enter ends the file name, and the 20 that follow confirm the 20 lines of the
        // general page unanswered, which brings the run to the menu.
        const RunResult run =
            RunAppgen(KeyScript(c.keys).enter().enter(20).then(LeaveFromMenu()), folder.fd());
        ASSERT_TRUE(run.finished);
        // Comparing the whole folder listing checks the exact name and also that no second file
        // was left beside it.
        EXPECT_EQ(folder.names(), std::vector<std::string>{c.name});
    }
}

TEST(ProgramFlow, ExistingFileStaysUntilTheFormIsComplete) {
    TempFolder folder;
    { std::ofstream(folder.file("OLD.APP")) << "previous form"; }
    // cut short on the final page: the run is killed before the close
    const KeyScript toFinal = NameAndGeneral("OLD.APP").ext(kDown, 6).enter();
    const RunResult killed = RunAppgen(toFinal, folder.fd());
    ASSERT_FALSE(killed.finished);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD.APP"});
    const auto old = ReadFile(folder.file("OLD.APP"));
    EXPECT_EQ(std::string(old.begin(), old.end()), "previous form");

    // The same script is played again from the start with one more key, which the final page was
    // waiting for. That single key is the difference between the old file kept and the new form
    // saved.
    const RunResult done = RunAppgen(KeyScript(toFinal).type("k"), folder.fd());
    ASSERT_TRUE(done.finished);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD.APP"});
    EXPECT_EQ(ReadFile(folder.file("OLD.APP")).size(), 814u);
}

// The form reaches the disk only after the final page's key: a run killed before then
// (SIGKILL included, which no clean-up follows) leaves nothing, not even a temporary file.
TEST(ProgramFlow, NothingOnDiskUntilTheFormIsSaved) {
    TempFolder folder;
    const KeyScript named = KeyScript{}.type("T.APP").enter();
    // Two places to cut the run: just after the name is accepted, and on the final page with all
    // answers given. Neither may have created the file yet.
    for (const KeyScript& keys : {named, NameAndGeneral("T.APP").ext(kDown, 6).enter()}) {
        const RunResult run = RunAppgen(keys, folder.fd());
        ASSERT_FALSE(run.finished);
        // The listing kept from the moment of the cut is checked as well as the folder now, so a
        // temporary file that was removed afterwards would still be noticed.
        EXPECT_TRUE(run.namesWhenCut.empty());
        EXPECT_TRUE(folder.names().empty());
    }
}

// A name that cannot be used: the reason on row 23, the field empty again; then a good name
// clears the message and the run goes on as usual.
template <typename Prepare>
void ExpectRefusedThenRetyped(const std::string& typed, const char* reason, Prepare prepare) {
    // One folder serves three runs, each replaying the keys from the start: the first ends at the
    // refusal, the second on the final page, the third saves. The first two save nothing, so they
    // do not disturb the next.
    TempFolder folder;
    prepare(folder);
    const KeyScript first = KeyScript{}.type(typed).enter();
    const RunResult refused = RunAppgen(first, folder.fd(), kStart);
    const pc::Machine& m = *refused.machine;
    // find() returning 0 means that the row begins with this text; the rest of the 76 cells is not
    // compared, since the message length varies with the name and the reason.
    EXPECT_EQ(RowText(m, 22, 3, 76).find("Cannot create \"" + typed + "\": " + reason + "."), 0u)
        << RowText(m, 22, 0, 80);
    EXPECT_EQ(AttrAt(m, 3, 22), 0x0C);
    EXPECT_EQ(RowText(m, 23, 3, 46), "Please type another file name and press Enter.");
    EXPECT_EQ(RowText(m, 6, 25, 14), std::string(14, ' ')) << "the field starts empty again";
    // Back at the first cell of the name: column 26 counted from 0 is 27 for the cursor.
    EXPECT_EQ(m.text.cursorColumn, 27);

    const KeyScript retyped = KeyScript(first).type("GOOD.APP").enter().enter(20);
    // This run stops on the final page, before the exit clears the screen, so blank rows here mean
    // that the accepted name itself removed the message.
    const RunResult retried =
        RunAppgen(KeyScript(retyped).ext(kDown, 6).enter(), folder.fd(), kStart);
    for (const int row : {22, 23, 24})
        EXPECT_TRUE(RowIsBlank(*retried.machine, row, kStart)) << row;
    const RunResult finished =
        RunAppgen(KeyScript(retyped).then(LeaveFromMenu()), folder.fd(), kStart);
    EXPECT_TRUE(finished.finished);
    EXPECT_EQ(ReadFile(folder.file("GOOD.APP")).size(), 814u);
}

TEST(ProgramFlow, NameThatCannotBeUsedIsTypedAgain) {
    struct Case {
        const char* name;
        std::string typed;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "no file name was typed"},
        {"directory", "SUBDIR", "a directory has that name"},
        {"missing folder", "NODIR/X.APP", "no such folder"},
        {"pipe", "PIPE", "that name is not a plain file"},
        {"dangling link", "DANGLING", "the symbolic link points to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the obstacles are made for every case, so only the typed name decides which reason
        // appears. The ASSERT macros use a plain return, which is why the lambda returns nothing.
        ExpectRefusedThenRetyped(c.typed, c.reason, [](const TempFolder& folder) {
            ASSERT_EQ(mkdir(folder.file("SUBDIR").c_str(), 0755), 0);
            ASSERT_EQ(mkfifo(folder.file("PIPE").c_str(), 0644), 0);
            // symlink() does not check its target, so a link to a path that does not exist can be
            // made directly.
            ASSERT_EQ(symlink("NODIR/NOFILE", folder.file("DANGLING").c_str()), 0);
        });
    }
}

TEST(ProgramFlow, ReadOnlyFileIsRefusedAndKept) {
    // Permission bits do not stop root from writing, so the refusal could not be seen there.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ExpectRefusedThenRetyped("LOCKED.APP", "permission denied", [](const TempFolder& folder) {
        { std::ofstream(folder.file("LOCKED.APP")) << "keep"; }
        // The mode is changed only after the text is written, because a file already at 0444 could
        // not be opened for writing.
        ASSERT_EQ(chmod(folder.file("LOCKED.APP").c_str(), 0444), 0);
    });
}

TEST(ProgramFlow, SymbolicLinkKeepsPointingAtTheForm) {
    TempFolder folder;
    { std::ofstream(folder.file("REAL.APP")) << "old"; }
    // The target is relative and is looked up in the folder that holds the link.
    ASSERT_EQ(symlink("REAL.APP", folder.file("LINK.APP").c_str()), 0);
    const RunResult run = RunAppgen(NameAndGeneral("LINK.APP").then(LeaveFromMenu()), folder.fd());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"LINK.APP", "REAL.APP"}));
    struct stat status {};
    // lstat() describes the link itself; stat() would follow it and report a plain file even when
    // the link is intact.
    ASSERT_EQ(lstat(folder.file("LINK.APP").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadFile(folder.file("REAL.APP")).size(), 814u);
}

TEST(ProgramFlow, GeneralPageShowsBaseScreenAndItsStrips) {
    TempFolder folder;
    // The script stops in the second answer, so one finished strip and one still being edited are
    // on the screen together.
    const RunResult run =
        RunAppgen(KeyScript{}.type("G").enter().type("Quill").enter().type("Jo"), folder.fd());
    const pc::Machine& m = *run.machine;
    for (int row = 0; row < 22; ++row) {
        if (row == 6 || row == 7) continue; // rows being edited
        EXPECT_TRUE(RowsEqual(m, row, appgen::baseScreen, row)) << row;
    }
    // A general strip is 22 cells: a blank, 20 cells for the answer, a blank. The finished answer
    // stays visible after Enter.
    EXPECT_EQ(RowText(m, 6, 14, 22), " Quill                ");
    EXPECT_EQ(RowText(m, 7, 14, 22), " Jo                   ");
    EXPECT_EQ(m.text.cursorColumn, 18);
    EXPECT_EQ(m.text.cursorRow, 8);
}

// A write error on saving: the final page asks for another name; Enter alone gives up with
// the reason in the banner and exit status 2, and nothing takes the name.
TEST(ProgramFlow, WriteErrorIsReportedAndNothingTakesTheName) {
    // The write fails at once, part of the way through, and at 813, one byte short of the shortest
    // form of 814.
    for (const long budget : {0L, 100L, 813L}) {
        SCOPED_TRACE(budget);
        TempFolder folder;
        { std::ofstream(folder.file("FULL.APP")) << "old"; }
        pc::DosFiles faulty;
        faulty.faultBudget = budget;
        faulty.faultError = ENOSPC;
        // Leaving starts the save, which fails and brings up the question for another name; the
        // added Enter answers it with nothing, which gives up.
        const RunResult run = RunAppgen(NameAndGeneral("FULL.APP").then(LeaveFromMenu()).enter(),
                                        folder.fd(), pc::kDefaultAttribute, faulty);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(RowText(*run.machine, 0, 0, 34), "\xFA Tavik Application Generator v.30");
        EXPECT_EQ(RowText(*run.machine, 3, 0, 67),
                  "The application form was NOT saved as \"FULL.APP\": the disk is full.");
        // One row lower than after a good save, since the reason takes row index 3.
        EXPECT_EQ(run.machine->text.cursorRow, 5);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"FULL.APP"});
        // Still the three bytes of "old": the failed save did not touch the earlier file.
        EXPECT_EQ(ReadFile(folder.file("FULL.APP")).size(), 3u);
    }
}

} // namespace
