// The application generator itself on a pseudo-terminal: the file-name page as the terminal
// shows it (cells and colours, both colour modes) against the headless run, the terminal
// handed back after a finished run, and a file size limit met on saving. (Signals, hang-ups
// and a stalled terminal: tests/platform/kit/tty_pty_test.cpp.)
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/appgen/appgen_run.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using test::PtySession;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

#define START_OR_SKIP(session, ...)                                                                \
    do {                                                                                           \
        const auto started = (session).Run(__VA_ARGS__);                                           \
        if (started == PtySession::Start::NoPty) GTEST_SKIP() << "no pseudo-terminal here";        \
        ASSERT_EQ(started, PtySession::Start::Running) << "cannot run " << kAppgen;                \
    } while (0)

// The page the headless host holds when the generator first waits for a key.
const TextScreen& FileNamePage() {
    static const TextScreen page = [] {
        appgen_test::TempFolder folder;
        const appgen_test::RunResult run = appgen_test::RunAppgen({}, folder.fd());
        return run.machine->text;
    }();
    return page;
}

void ExpectHandedBack(const PtySession& session) {
    EXPECT_TRUE(test::SameModes(session.Modes(), session.StartModes()));
    EXPECT_FALSE(session.view.altScreen);
    EXPECT_TRUE(session.view.cursorVisible);
    EXPECT_EQ(session.view.cursorShape, 1);
    EXPECT_TRUE(session.view.cursorBlink);
}

bool Shows(const PtySession& session, const TextScreen& screen, bool trueColour) {
    return test::CompareWithScreen(session.view, screen, trueColour).empty();
}

TEST(AppgenPty, FileNamePageCellsAndColours) {
    for (const bool trueColour : {false, true}) {
        appgen_test::TempFolder folder;
        PtySession session(80, 25);
        START_OR_SKIP(session, kAppgen, {},
                      trueColour ? std::vector<std::string>{"COLORTERM=truecolor"}
                                 : std::vector<std::string>{},
                      folder.path());
        const TextScreen& page = FileNamePage();
        session.PumpUntil([&] { return Shows(session, page, trueColour); }, kTimeout);
        EXPECT_EQ(test::CompareWithScreen(session.view, page, trueColour), "");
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
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, FileNamePage(), false); }, kTimeout));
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
// with EFBIG and the final page asks for another name; giving up leaves nothing on disk.
TEST(AppgenPty, FileSizeLimitIsAWriteErrorAndNothingIsLeft) {
    const std::string prlimit = "/usr/bin/prlimit";
    if (access(prlimit.c_str(), X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
    appgen_test::TempFolder folder;
    PtySession session(80, 25);
    START_OR_SKIP(session, prlimit, {"--fsize=1024", kAppgen}, {}, folder.path());
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, FileNamePage(), false); }, kTimeout));
    appgen_test::KeyScript script = appgen_test::NameAndGeneral("BIG.APP");
    script.then(appgen_test::PickAndSkipSection(0)).then(appgen_test::LeaveFromMenu());
    session.Send(test::TerminalBytes(script.keys)); // 814 + 283 bytes
    EXPECT_TRUE(session.WaitForText(22, "Cannot save \"BIG.APP\": the file size limit is reached.",
                                    kTimeout))
        << session.view.RowText(22);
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

    for (const bool trueColour : {false, true}) {
        SCOPED_TRACE(trueColour ? "24-bit" : "16 colours");
        appgen_test::TempFolder folder;
        PtySession session(100, 30);
        START_OR_SKIP(session, kAppgen, {},
                      trueColour ? std::vector<std::string>{"COLORTERM=truecolor"}
                                 : std::vector<std::string>{},
                      folder.path());
        ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, FileNamePage(), trueColour); },
                                      kTimeout));
        std::size_t sent = 0;
        for (const KeyScript& checkpoint : checkpoints) {
            const std::vector<Keystroke> more(checkpoint.keys.begin() + static_cast<long>(sent),
                                              checkpoint.keys.end());
            session.Send(test::TerminalBytes(more));
            sent = checkpoint.keys.size();
            const TextScreen expected = HeadlessScreen(checkpoint);
            session.PumpUntil([&] { return Shows(session, expected, trueColour); }, kTimeout);
            EXPECT_EQ(test::CompareWithScreen(session.view, expected, trueColour), "")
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

} // namespace
} // namespace pc
