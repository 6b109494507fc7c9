// The application generator itself on a pseudo-terminal: the file-name page as the terminal
// shows it (cells and colours, each colour tier) against the headless run, the pages on an
// 80x24 terminal, the terminal handed back after a finished run, and a file size limit met on
// saving. (Signals, hang-ups and a stalled terminal: tests/platform/kit/tty_pty_test.cpp.)
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/appgen/appgen_run.h"
#include "tests/platform/colour_tiers.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using test::PtySession;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

// The page the headless host holds when the generator first waits for a key.
const TextScreen& FileNamePage() {
    static const TextScreen page = [] {
        appgen_test::TempFolder folder;
        const appgen_test::RunResult run = appgen_test::RunAppgen({}, folder.fd());
        return run.machine->text;
    }();
    return page;
}

// What differs between the terminal's top rows and the screen ("" when nothing).
std::string Compare(const PtySession& session, const TextScreen& screen, ColourTier tier,
                    int rowCount = kTextRows) {
    return test::CompareShownRows(session.view, screen, tier, rowCount);
}

bool Shows(const PtySession& session, const TextScreen& screen, ColourTier tier,
           int rowCount = kTextRows) {
    return Compare(session, screen, tier, rowCount).empty();
}

TEST(AppgenPty, FileNamePageCellsAndColours) {
    for (const ColourTier tier : test::kColourTiers) {
        SCOPED_TRACE(test::TierName(tier));
        appgen_test::TempFolder folder;
        PtySession session(80, 25);
        STARTED_OR_SKIP(test::RunInTier(session, tier, kAppgen, folder.path()));
        const TextScreen& page = FileNamePage();
        session.PumpUntil([&] { return Shows(session, page, tier); }, kTimeout);
        EXPECT_EQ(Compare(session, page, tier), "");
        if (page.cursorShape == CursorShape::Normal) {
            EXPECT_EQ(session.view.CursorColumn() + 1, page.cursorColumn);
            EXPECT_EQ(session.view.CursorRow() + 1, page.cursorRow);
        }
    }
}

TEST(AppgenPty, FinishedRunHandsTheTerminalBack) {
    appgen_test::TempFolder folder;
    PtySession session(80, 25);
    START_OR_SKIP(session, kAppgen, {}, {}, folder.path());
    ASSERT_TRUE(session.PumpUntil(
        [&] { return Shows(session, FileNamePage(), ColourTier::Xterm256); }, kTimeout));
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("RUN.APP");
    script.then(appgen_test::LeaveFromMenu());
    session.Send(test::TerminalBytes(script.keys));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 1);
    ExpectHandedBack(session);
    EXPECT_NE(session.view.RowText(0).find("Tavik Application Generator v.30"), std::string::npos)
        << session.view.RowText(0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"RUN.APP"});
}

// A file size limit below the form's size: the kernel's SIGXFSZ is no end, the write fails
// with EFBIG and the final page asks for another name (on an 80x24 terminal too); giving up
// leaves nothing on disk.
TEST(AppgenPty, FileSizeLimitIsAWriteErrorAndNothingIsLeft) {
    const std::string prlimit = "/usr/bin/prlimit";
    if (access(prlimit.c_str(), X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
    appgen_test::TempFolder folder;
    PtySession session(80, 24); // the question for another name leaves row 25 empty
    START_OR_SKIP(session, prlimit, {"--fsize=1024", kAppgen}, {}, folder.path());
    ASSERT_TRUE(session.PumpUntil(
        [&] { return Shows(session, FileNamePage(), ColourTier::Xterm256, 24); }, kTimeout));
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("BIG.APP");
    script.then(appgen_test::PickAndSkipSection(0)).then(appgen_test::LeaveFromMenu());
    session.Send(test::TerminalBytes(script.keys)); // 814 + 283 bytes
    EXPECT_TRUE(session.WaitForText(22, "Cannot save \"BIG.APP\": the file size limit is reached.",
                                    kTimeout))
        << session.view.RowText(22);
    EXPECT_NE(session.view.RowText(23).find("Another name, or Enter alone to give up:"),
              std::string::npos)
        << session.view.RowText(23);
    EXPECT_FALSE(session.exited);
    session.Send(test::TerminalBytes(appgen_test::KeyScript{}.enter().keys)); // gives up
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 2);
    ExpectHandedBack(session);
    EXPECT_NE(session.view.RowText(3).find("NOT saved as \"BIG.APP\": the file size limit"),
              std::string::npos)
        << session.view.RowText(3);
    EXPECT_TRUE(folder.names().empty());
}

// The headless machine after these keys, for comparing what the terminal shows.
pc::TextScreen HeadlessScreen(const appgen_test::KeyScript& keys) {
    appgen_test::TempFolder folder;
    return appgen_test::RunAppgen(keys, folder.fd()).machine->text;
}

// "s<item>f<field>": an answer that says where it was typed.
std::string Answer(int item, int field) {
    char text[16];
    std::snprintf(text, sizeof text, "s%df%d", item, field);
    return text;
}

TEST(AppgenPty, WholeRunThroughAllSixSectionsInAShuffledOrder) {
    using appgen_test::kDown;
    using appgen_test::KeyScript;
    using appgen_test::kLeft;
    using appgen_test::kRight;
    // The name, a few general answers with edits, then every section with answers typed.
    KeyScript toMenu;
    toMenu.type("WHOLE.APP").enter().type("Quill").enter().type("Jo Sampel\b\ble").enter();
    toMenu.type("01/02/75")
        .enter()
        .enter(7)
        .type("colour text")
        .ext(kLeft, 4)
        .ext(kRight)
        .type("X")
        .enter();
    toMenu.enter(9);
    // Each checkpoint is a prefix of the whole script: the terminal must show what the
    // headless run shows after the same keys.
    KeyScript keys = toMenu;
    std::vector<KeyScript> checkpoints = {toMenu};
    for (const int item : {3, 0, 5, 2, 4, 1}) {
        keys.ext(kDown, item).enter().type(Answer(item, 0));
        checkpoints.push_back(keys);
        keys.enter();
        for (int field = 1; field < appgen_test::SectionFieldCount(item); ++field)
            keys.type(Answer(item, field)).enter();
    }
    keys.ext(kDown, 3);
    checkpoints.push_back(keys);
    keys.ext(kDown, 3).enter().type("x");
    appgen_test::TempFolder headlessFolder;
    const appgen_test::RunResult headless = appgen_test::RunAppgen(keys, headlessFolder.fd());
    ASSERT_TRUE(headless.finished);
    const auto expectedForm = appgen_test::ReadFile(headlessFolder.file("WHOLE.APP"));
    ASSERT_EQ(expectedForm.size(), 2663u);

    for (const ColourTier tier : test::kColourTiers) {
        SCOPED_TRACE(test::TierName(tier));
        appgen_test::TempFolder folder;
        PtySession session(100, 30);
        STARTED_OR_SKIP(test::RunInTier(session, tier, kAppgen, folder.path()));
        ASSERT_TRUE(
            session.PumpUntil([&] { return Shows(session, FileNamePage(), tier); }, kTimeout));
        std::size_t sent = 0;
        for (const KeyScript& checkpoint : checkpoints) {
            const std::vector<Keystroke> more(checkpoint.keys.begin() + static_cast<long>(sent),
                                              checkpoint.keys.end());
            session.Send(test::TerminalBytes(more));
            sent = checkpoint.keys.size();
            const TextScreen expected = HeadlessScreen(checkpoint);
            session.PumpUntil([&] { return Shows(session, expected, tier); }, kTimeout);
            EXPECT_EQ(Compare(session, expected, tier), "")
                << "after " << sent << " keys\n"
                << [&] {
                       std::string rows;
                       for (int row = 0; row < 25; ++row) rows += session.view.RowText(row) + "\n";
                       return rows;
                   }();
        }
        const std::vector<Keystroke> rest(keys.keys.begin() + static_cast<long>(sent),
                                          keys.keys.end());
        session.Send(test::TerminalBytes(rest));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 1);
        ExpectHandedBack(session);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"WHOLE.APP"});
        EXPECT_EQ(appgen_test::ReadFile(folder.file("WHOLE.APP")), expectedForm);
    }
}

// Terminals of the 8-colour kind (the Linux console, ansi; --color=16 there too): the page as
// the row encoder draws it in 8 colours, bright letters bold, and no SGR code in all the
// output but 0, 1, 30-37 and 40-47.
TEST(AppgenPty, EightColourTerminalsGetBoldForBright) {
    const struct {
        const char* term;
        bool colourOption;
    } cases[] = {{"linux", false}, {"linux", true}, {"ansi", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("TERM=") + c.term + (c.colourOption ? " --color=16" : ""));
        appgen_test::TempFolder folder;
        PtySession session(80, 25);
        std::vector<std::string> command = {std::string("TERM=") + c.term, kAppgen};
        if (c.colourOption) command.emplace_back("--color=16");
        STARTED_OR_SKIP(session.Run("/usr/bin/env", command, {"COLORTERM"}, folder.path()));
        const TextScreen& page = FileNamePage();
        session.PumpUntil([&] { return Shows(session, page, ColourTier::Ansi8); }, kTimeout);
        EXPECT_EQ(Compare(session, page, ColourTier::Ansi8), "");
        EXPECT_EQ(test::SgrOutside(session.Output(), test::EightColourParameter), "");
        const auto notBold = [](int parameter) { return parameter != 1; };
        EXPECT_NE(test::SgrOutside(session.Output(), notBold), "") << "no bright letter went bold";
    }
}

// An 80x24 terminal is enough: the pages use rows 1-24 only (a name that cannot be used is
// reported on rows 23 and 24), so each shows as the headless run has it, with no notice; the
// closing lines come out on the user's screen.
TEST(AppgenPty, PagesOnAnEightyByTwentyFourTerminal) {
    using appgen_test::KeyScript;
    KeyScript badName;
    badName.type("NO/SUCH.APP").enter();
    KeyScript named = badName;
    named.type("TALL.APP").enter();
    const KeyScript menu = KeyScript(badName).then(appgen_test::NameAndGeneral("TALL.APP"));
    KeyScript moved = menu;
    moved.ext(appgen_test::kDown);
    appgen_test::TempFolder folder;
    PtySession session(80, 24);
    STARTED_OR_SKIP(test::RunInTier(session, ColourTier::Ansi16, kAppgen, folder.path()));
    ASSERT_TRUE(session.PumpUntil(
        [&] { return Shows(session, FileNamePage(), ColourTier::Ansi16, 24); }, kTimeout));
    const KeyScript* const checkpoints[] = {&badName, &named, &menu, &moved};
    std::size_t sent = 0;
    for (const KeyScript* checkpoint : checkpoints) {
        session.Send(test::TerminalBytes(std::vector<Keystroke>(
            checkpoint->keys.begin() + static_cast<long>(sent), checkpoint->keys.end())));
        sent = checkpoint->keys.size();
        const TextScreen expected = HeadlessScreen(*checkpoint);
        session.PumpUntil([&] { return Shows(session, expected, ColourTier::Ansi16, 24); },
                          kTimeout);
        EXPECT_EQ(Compare(session, expected, ColourTier::Ansi16, 24), "")
            << "after " << sent << " keys";
        if (checkpoint == &badName) {
            EXPECT_NE(session.view.RowText(22).find("Cannot create \"NO/SUCH.APP\""),
                      std::string::npos)
                << session.view.RowText(22);
        }
    }
    KeyScript rest;
    rest.ext(appgen_test::kDown, 5).enter().type("x");
    session.Send(test::TerminalBytes(rest.keys));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 1);
    ExpectHandedBack(session);
    EXPECT_NE(session.view.RowText(0).find("Tavik Application Generator v.30"), std::string::npos)
        << session.view.RowText(0);
}

} // namespace
} // namespace pc
