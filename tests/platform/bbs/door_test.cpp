// appgen as a DOOR32 door, driven over a real TCP connection whose descriptor the drop file
// names (comm type 2, so the connection speaks telnet): a whole run against the headless run
// with telnet negotiation storms between the keys, a hang-up mid-run, and the idle and
// time-left limits; then a whole run through each of the other drop-file kinds, and one of a
// questionnaire kit of our own (--kit), as a door and as a telnet service; and kits the sysop
// broke, which a telnet service refuses before the caller gets a byte.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <termios.h>
#include <vector>

#include "tests/appgen/appgen_run.h"
#include "tests/appgen/lantern_run.h"
#include "tests/platform/bbs/caller_session.h"
#include "tests/platform/bbs/log_times.h"
#include "tests/platform/bbs/whole_run.h"
#include "tests/support/pty_harness.h"

namespace pc {
namespace {

using appgen_test::KeyScript;
using appgen_test::TempFolder;
using test::CallerSession;
using test::Link;
using test::TelnetKeys;

constexpr int kTimeout = 10'000;
const std::string kAppgen = TAVIK_APPGEN;

// What telnet clients send between keys: offers, a window size report of 80x25, a NOP, a
// refusal; none of it may reach the keyboard.
constexpr char kNegotiationStormBytes[] =
    "\xff\xfb\x1f"                         // WILL NAWS
    "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0" // SB NAWS 80 x 25 SE
    "\xff\xfd\x01"                         // DO ECHO
    "\xff\xfb\x18"                         // WILL TERMINAL-TYPE
    "\xff\xf1"                             // NOP
    "\xff\xfe\x22";                        // DONT LINEMODE
// The NUL bytes of the size report are part of it.
constexpr std::string_view kNegotiationStorm(kNegotiationStormBytes,
                                             sizeof kNegotiationStormBytes - 1);

bool Shows(const CallerSession& session, const TextScreen& screen) {
    return session.model.Compare(screen).empty();
}

// A door over a socket, its forms in forms, with these options after --forms.
bool StartDoor(CallerSession& session, const TempFolder& forms,
               const std::vector<std::string>& options, long minutesLeft) {
    std::vector<std::string> arguments = {"--forms", forms.path()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return session.Start(kAppgen, Link::DoorSocket, arguments, forms.path(), minutesLeft);
}

std::size_t CountOf(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The screen with the host's message over a row: from column 2, light red on black.
TextScreen WithMessageRow(TextScreen screen, int row, std::string_view text) {
    for (int column = 0; column < kTextColumns; ++column) {
        const auto offset = static_cast<std::size_t>(CellOffset(column, row));
        const auto at = static_cast<std::size_t>(column - 1);
        screen.cells[offset] = column >= 1 && at < text.size() ? static_cast<std::uint8_t>(text[at])
                                                               : std::uint8_t{' '};
        screen.cells[offset + 1] = 0x0C;
    }
    return screen;
}

// Types the keys up to each checkpoint as telnet bytes (between: sent before each step) and
// checks the caller's screen and cursor against the headless run's; returns the keys sent.
std::size_t TypeCheckpoints(CallerSession& session, const KeyScript& keys,
                            const std::vector<KeyScript>& checkpoints, std::string_view between) {
    const auto send = [&](const std::vector<Keystroke>& step) {
        session.Send(between);
        session.Send(TelnetKeys(step));
    };
    const auto check = [&](const TextScreen& expected, std::size_t sent) {
        session.PumpUntil([&] { return Shows(session, expected); }, kTimeout);
        EXPECT_EQ(session.model.Compare(expected), "") << "after " << sent << " keys";
        EXPECT_EQ(session.model.cursorVisible, expected.cursorShape == CursorShape::Normal);
        if (expected.cursorShape == CursorShape::Normal) {
            EXPECT_EQ(session.model.column + 1, expected.cursorColumn);
            EXPECT_EQ(session.model.row + 1, expected.cursorRow);
        }
    };
    return test::TypeInSteps(keys, checkpoints, send, check);
}

TEST(Door32, WholeRunWithNegotiationBetweenTheKeys) {
    std::vector<KeyScript> checkpoints;
    const KeyScript keys = test::WholeRunScript(checkpoints);
    TempFolder headlessFolder;
    const appgen_test::RunResult headless = appgen_test::RunAppgen(keys, headlessFolder.fd());
    ASSERT_TRUE(headless.finished);
    const auto expectedForm = appgen_test::ReadFile(headlessFolder.file("WHOLE.APP"));

    TempFolder home;
    TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(session.Start(kAppgen, Link::DoorSocket, {"--forms", forms.path()}, home.path()));
    ASSERT_TRUE(
        session.PumpUntil([&] { return Shows(session, test::HeadlessScreen({})); }, kTimeout))
        << session.model.Compare(test::HeadlessScreen({}));
    const std::size_t sent = TypeCheckpoints(session, keys, checkpoints, kNegotiationStorm);
    session.Send(TelnetKeys(test::KeysBetween(keys, sent, keys.keys.size())));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 1);
    EXPECT_EQ(session.model.error, "");
    EXPECT_EQ(session.model.scrolls, 0);
    // The offers: WILL ECHO, WILL SGA, WILL BINARY, DO SGA, DO BINARY, DO NAWS.
    constexpr char kOffers[] =
        "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x03\xff\xfd\x00\xff\xfd\x1f";
    EXPECT_EQ(session.telnetCommands.substr(0, sizeof kOffers - 1),
              std::string(kOffers, sizeof kOffers - 1));
    EXPECT_TRUE(home.names().empty());
    ASSERT_EQ(forms.names(), std::vector<std::string>{"WHOLE.APP"});
    EXPECT_EQ(appgen_test::ReadFile(forms.file("WHOLE.APP")), expectedForm);
    // The caller is told the form's name, the sysop's log has where it is.
    std::string savedRow;
    for (int column = 0; column < kTextColumns; ++column)
        savedRow +=
            static_cast<char>(session.model.cells[static_cast<std::size_t>(CellOffset(column, 3))]);
    EXPECT_EQ(savedRow, "Saved as WHOLE.APP" + std::string(kTextColumns - 18, ' '));
    EXPECT_EQ(session.data.find(forms.path()), std::string::npos) << "the caller saw the folder";
    char formsPath[PATH_MAX];
    ASSERT_NE(realpath(forms.path().c_str(), formsPath), nullptr);
    EXPECT_EQ(session.ErrorText(), "appgen: node 3, alias \"Quill\", form \"" +
                                       std::string(formsPath) + "/WHOLE.APP\", saved\n");
}

TEST(Door32, HangUpMidRunEndsWithinASecondAndLeavesNoFile) {
    TempFolder forms;
    CallerSession session;
    ASSERT_TRUE(session.Start(kAppgen, Link::DoorSocket, {"--forms", forms.path()}, forms.path()));
    KeyScript keys;
    keys.type("HALF.APP").enter().type("handle");
    session.Send(TelnetKeys(keys.keys));
    const TextScreen expected = test::HeadlessScreen(keys);
    ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, expected); }, kTimeout));
    session.HangUp();
    ASSERT_TRUE(session.WaitForExit(1000)) << "still running a second after the hang-up";
    EXPECT_EQ(session.exitCode, 129);
    EXPECT_TRUE(forms.names().empty());
    EXPECT_EQ(
        session.ErrorText(),
        "appgen: node 3, alias \"Quill\", form \"HALF.APP\", not saved (the caller hung up)\n");
}

// A drop file's alias is the BBS user's own text: C1 controls (raw and in UTF-8), a quote, a
// backslash and a fake ", form ..., saved" reach the --log file as \xNN inside one quoted
// field, after the time.
TEST(Door32, AHostileAliasReachesTheLogAsOneQuotedField) {
    constexpr char kAliasBytes[] = "Q\x9b"
                                   "2J\xc2\x9b"
                                   "m\\\", form \"X\", saved";
    TempFolder forms;
    TempFolder logs;
    CallerSession session;
    ASSERT_TRUE(session.Start(kAppgen, Link::DoorSocket,
                              {"--forms", forms.path(), "--log", logs.file("callers.log")},
                              forms.path(), 60, kAliasBytes));
    KeyScript keys;
    keys.type("HOSTILE.APP").enter();
    session.Send(TelnetKeys(keys.keys));
    ASSERT_TRUE(
        session.PumpUntil([&] { return Shows(session, test::HeadlessScreen(keys)); }, kTimeout));
    session.HangUp();
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.ErrorText(), "");
    const auto log = appgen_test::ReadFile(logs.file("callers.log"));
    EXPECT_EQ(test::WithoutLogTimes(std::string(log.begin(), log.end())),
              "appgen: node 3, alias \"Q\\x9B2J\\xC2\\x9Bm\\x5C\\x22, form \\x22X\\x22, "
              "saved\", form \"HOSTILE.APP\", not saved (the caller hung up)\n");
}

// A door whose standard input and output are a tty (comm type 0 from a BBS that runs doors on
// a pty): raw mode while it runs (keys one by one, no echo, Ctrl-C a key), the modes as they
// were after it.
TEST(Door32, OnAPtyTakesRawModeAndGivesItBack) {
    TempFolder forms;
    test::PtySession session(80, 25);
    START_OR_SKIP(session, kAppgen, {"--door-stdio", "--forms", forms.path()}, {}, forms.path());
    ASSERT_TRUE(session.PumpUntil(
        [&] { return session.Output().find("self-explanitory") != std::string::npos; }, kTimeout));
    const termios raw = session.Modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    const KeyScript keys =
        appgen_test::NameAndGeneral("PTY.APP").then(appgen_test::LeaveFromMenu());
    session.Send(test::TerminalBytes(keys.keys));
    ASSERT_TRUE(session.WaitForExit(kTimeout));
    EXPECT_EQ(session.exitCode, 1);
    EXPECT_TRUE(test::SameModes(session.Modes(), session.StartModes()));
    EXPECT_EQ(forms.names(), std::vector<std::string>{"PTY.APP"});
}

// The idle limit (made short by the option) and the drop file's time left end the run with
// the reason on the last row, then CR LF (the screen scrolls once, the cursor on a line of its
// own for what the board sends next), no form and exit status 2.
TEST(Door32, IdleAndTimeLeftEndTheRun) {
    struct Case {
        std::vector<std::string> options;
        long minutesLeft;
        std::string_view lastRow;
        std::string_view why;
    };
    const Case cases[] = {
        {{"--idle", "0.01"}, 60, "No key for too long", "no key for the idle time"},
        {{}, 0, "Your time is used up", "the time left ran out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempFolder forms;
        CallerSession session;
        ASSERT_TRUE(StartDoor(session, forms, c.options, c.minutesLeft));
        session.Send(TelnetKeys(KeyScript().type("IDLE.APP").keys));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 2);
        const std::string lastRow = test::ModelRow(session, kTextRows - 2);
        EXPECT_NE(lastRow.find(c.lastRow), std::string::npos) << lastRow;
        EXPECT_EQ(test::ModelRow(session, kTextRows - 1), std::string(kTextColumns, ' '));
        EXPECT_EQ(session.model.scrolls, 1);
        EXPECT_EQ(session.model.row, kTextRows - 1);
        EXPECT_EQ(session.model.column, 0);
        ASSERT_GE(session.data.size(), 2u);
        EXPECT_EQ(session.data.substr(session.data.size() - 2), "\r\n");
        EXPECT_TRUE(forms.names().empty());
        EXPECT_NE(session.ErrorText().find(std::string("not saved (") + std::string(c.why) + ")"),
                  std::string::npos)
            << session.ErrorText();
    }
}

// A minute before the idle time (61.2 s here) or the time left (1 minute: at once) runs out,
// row 23 says so over the form. The next key clears it, the screen as the program drew it,
// and goes to the program; the time left warns once in the run, the idle time once in each
// quiet spell.
TEST(Door32, AWarningAMinuteBeforeTheEndUntilTheNextKey) {
    struct Case {
        std::vector<std::string> options;
        long minutesLeft;
        std::string_view warning;
        std::size_t afterTheNextQuietSpell; // warnings drawn in all once it came
    };
    const Case cases[] = {
        {{"--idle", "1.02"}, 60, "One minute left: press a key to stay.", 2},
        {{}, 1, "One minute of your time is left.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        TempFolder forms;
        CallerSession session;
        ASSERT_TRUE(StartDoor(session, forms, c.options, c.minutesLeft));
        KeyScript keys;
        keys.type("WARN.APP").enter().type("Qu");
        session.Send(TelnetKeys(keys.keys));
        const TextScreen warned = WithMessageRow(test::HeadlessScreen(keys), 22, c.warning);
        ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, warned); }, kTimeout))
            << session.model.Compare(warned);
        EXPECT_EQ(CountOf(session.data, c.warning), 1u);
        // The cursor stays in the field it was in.
        EXPECT_EQ(session.model.row + 1, warned.cursorRow);
        EXPECT_EQ(session.model.column + 1, warned.cursorColumn);

        keys.type("i");
        session.Send(TelnetKeys(KeyScript().type("i").keys));
        const TextScreen cleared = test::HeadlessScreen(keys);
        ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, cleared); }, kTimeout))
            << session.model.Compare(cleared);
        EXPECT_EQ(CountOf(session.data, c.warning), 1u);

        // Quiet again: the idle time's warning comes back, the time left's does not (the key
        // after the spell shows the screen without it).
        const TextScreen again = WithMessageRow(cleared, 22, c.warning);
        const auto spellOver = [&] {
            return Shows(session, again) || CountOf(session.data, c.warning) > 1;
        };
        if (c.afterTheNextQuietSpell > 1) {
            ASSERT_TRUE(session.PumpUntil(spellOver, kTimeout)) << session.model.Compare(again);
        }
        keys.type("l");
        session.Send(TelnetKeys(KeyScript().type("l").keys));
        const TextScreen last = test::HeadlessScreen(keys);
        ASSERT_TRUE(session.PumpUntil([&] { return Shows(session, last); }, kTimeout))
            << session.model.Compare(last);
        EXPECT_EQ(CountOf(session.data, c.warning), c.afterTheNextQuietSpell);
        EXPECT_EQ(session.model.error, "");
        session.HangUp();
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 129);
    }
}

// DOOR.SYS (52 lines, alias on line 36) and DORINFO3.DEF (node 3 from the name, first and
// last name as the alias) name a COM port: the caller is on standard input and output, here a
// socket without telnet. The whole run saves the headless run's form and logs node and alias.
TEST(DropFileKinds, WholeRunThroughEachKind) {
    std::vector<std::string> doorSys(52, "0");
    doorSys[0] = "COM1:";
    doorSys[3] = "4";
    doorSys[9] = "Jo Sampel";
    doorSys[18] = "60";
    doorSys[19] = "GR";
    doorSys[35] = "Quill";
    const std::vector<std::string> dorinfo = {
        "Test BBS", "Sys", "Op", "COM2", "38400 BAUD,N,8,1", "0", "Jo", "Sampel", "Town",
        "1",        "100", "60", "-1"};
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        std::string logHead; // the log line up to the form's folder
    };
    const Case cases[] = {
        {"DOOR.SYS", doorSys, "appgen: node 4, alias \"Quill\", form \""},
        {"DORINFO3.DEF", dorinfo, "appgen: node 3, alias \"Jo Sampel\", form \""},
    };
    std::vector<KeyScript> checkpoints;
    const KeyScript keys = test::WholeRunScript(checkpoints);
    TempFolder headlessFolder;
    ASSERT_TRUE(appgen_test::RunAppgen(keys, headlessFolder.fd()).finished);
    const auto expectedForm = appgen_test::ReadFile(headlessFolder.file("WHOLE.APP"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder drops;
        const std::string dropPath = drops.path() + "/" + c.name;
        std::string text;
        for (const std::string& line : c.lines) text += line + "\r\n";
        std::FILE* file = std::fopen(dropPath.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        TempFolder forms;
        CallerSession session;
        ASSERT_TRUE(session.Start(kAppgen, Link::StandardStreams,
                                  {"--door", dropPath, "--forms", forms.path()}, forms.path()));
        const std::size_t sent = test::TypeInSteps(
            keys, checkpoints,
            [&](const std::vector<Keystroke>& step) { session.Send(test::TerminalBytes(step)); },
            [&](const TextScreen& expected, std::size_t typed) {
                session.PumpUntil([&] { return Shows(session, expected); }, kTimeout);
                EXPECT_EQ(session.model.Compare(expected), "") << "after " << typed << " keys";
            });
        session.Send(test::TerminalBytes(test::KeysBetween(keys, sent, keys.keys.size())));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 1);
        EXPECT_EQ(session.telnetCommands, ""); // no telnet on a COM port's streams
        ASSERT_EQ(forms.names(), std::vector<std::string>{"WHOLE.APP"});
        EXPECT_EQ(appgen_test::ReadFile(forms.file("WHOLE.APP")), expectedForm);
        char formsPath[PATH_MAX];
        ASSERT_NE(realpath(forms.path().c_str(), formsPath), nullptr);
        EXPECT_EQ(session.ErrorText(),
                  c.logHead + std::string(formsPath) + "/WHOLE.APP\", saved\n");
    }
}

// A caller of the example kit (--kit) through a DOOR32 drop file and through the telnet
// service (the connection as standard input and output): the first screen and every
// checkpoint's are the headless run's of that kit, the form is that run's, and the log line on
// standard error names it.
TEST(KitCaller, AKitsRunIsTheHeadlessRunOfThatKit) {
    const appgen_test::LanternInUse lantern;
    ASSERT_TRUE(lantern.loaded()) << lantern.problem();
    std::vector<KeyScript> checkpoints;
    const KeyScript keys = appgen_test::LanternScript(checkpoints);
    TempFolder headlessFolder;
    ASSERT_TRUE(appgen_test::RunAppgen(keys, headlessFolder.fd()).finished);
    const auto expectedForm = appgen_test::ReadFile(headlessFolder.file("LANTERN.TXT"));
    const struct {
        const char* name;
        Link link;
        std::vector<std::string> options;
        std::string logHead; // the log line up to the form's folder
    } cases[] = {
        {"DOOR32.SYS", Link::DoorSocket, {}, "appgen: node 3, alias \"Quill\", form \""},
        {"--telnet", Link::StandardStreams, {"--telnet"}, "appgen: node -, alias -, form \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder forms;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(),
                         {"--forms", forms.path(), "--kit", appgen_test::LanternFolder()});
        CallerSession session;
        ASSERT_TRUE(session.Start(kAppgen, c.link, arguments, forms.path()));
        // The first keys wait for the page (behind the telnet service's ANSI check).
        const TextScreen first = test::HeadlessScreen({});
        session.PumpUntil([&] { return Shows(session, first); }, kTimeout);
        ASSERT_EQ(session.model.Compare(first), "") << "the kit's file name page";
        const std::size_t sent = TypeCheckpoints(session, keys, checkpoints, "");
        session.Send(TelnetKeys(test::KeysBetween(keys, sent, keys.keys.size())));
        ASSERT_TRUE(session.WaitForExit(kTimeout));
        EXPECT_EQ(session.exitCode, 1) << session.ErrorText();
        EXPECT_NE(session.telnetCommands, "") << "a socket's caller is negotiated with";
        ASSERT_EQ(forms.names(), std::vector<std::string>{"LANTERN.TXT"});
        EXPECT_EQ(appgen_test::ReadFile(forms.file("LANTERN.TXT")), expectedForm);
        char formsPath[PATH_MAX];
        ASSERT_NE(realpath(forms.path().c_str(), formsPath), nullptr);
        EXPECT_EQ(session.ErrorText(),
                  c.logHead + std::string(formsPath) + "/LANTERN.TXT\", saved\n");
    }
}

// A kit the sysop broke is the set-up's fault, not the caller's: the telnet service and the
// DOOR32 door refuse it before they touch the connection, so the caller sees it closed with no
// byte (no negotiation, no ANSI check, no screen), the reason goes to standard error and the
// status is 2; no form is written.
TEST(KitCaller, ABrokenKitClosesTheConnectionWithNoByte) {
    struct Case {
        const char* name;
        std::function<void(const std::string& kit)> breakKit;
        std::string reason; // after "appgen: KIT/"
    };
    const Case cases[] = {
        {"no kit.toml", [](const std::string& kit) { std::filesystem::remove(kit + "/kit.toml"); },
         "kit.toml: missing: a kit is defined by its kit.toml"},
        {"a field off the screen",
         [](const std::string& kit) {
             std::ifstream in(kit + "/kit.toml", std::ios::binary);
             std::string toml(std::istreambuf_iterator<char>(in), {});
             const std::string field = "row = 7, length = 20";
             toml.replace(toml.find(field), field.size(), "row = 7, length = 70");
             std::ofstream(kit + "/kit.toml", std::ios::binary) << toml;
         },
         "kit.toml: line 14: the field runs off the screen: column 21 + length 70 passes 80 (its "
         "right margin cell must stay on the screen)"},
        {"a section's screen missing",
         [](const std::string& kit) { std::filesystem::remove(kit + "/section2.ans"); },
         "section2.bin: missing (nor is there section2.ans); kit.toml gives 2 sections"},
    };
    const struct {
        const char* name;
        Link link;
        std::vector<std::string> options;
    } links[] = {{"--telnet", Link::StandardStreams, {"--telnet"}},
                 {"DOOR32.SYS", Link::DoorSocket, {}}};
    for (const Case& c : cases) {
        TempFolder kit;
        for (const auto& entry : std::filesystem::directory_iterator(appgen_test::LanternFolder()))
            std::filesystem::copy_file(entry.path(),
                                       std::filesystem::path(kit.path()) / entry.path().filename());
        c.breakKit(kit.path());
        for (const auto& l : links) {
            SCOPED_TRACE(std::string(c.name) + ", " + l.name);
            TempFolder forms;
            std::vector<std::string> arguments = l.options;
            arguments.insert(arguments.end(), {"--forms", forms.path(), "--kit", kit.path()});
            CallerSession session;
            ASSERT_TRUE(session.Start(kAppgen, l.link, arguments, forms.path()));
            ASSERT_TRUE(session.WaitForExit(kTimeout));
            EXPECT_TRUE(session.WaitForClose(kTimeout)) << "the connection stays open";
            EXPECT_EQ(session.exitCode, 2);
            EXPECT_EQ(session.telnetCommands, "");
            EXPECT_EQ(session.data, "");
            EXPECT_EQ(session.ErrorText(), "appgen: " + kit.path() + "/" + c.reason + "\n");
            EXPECT_EQ(forms.names(), std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace pc
