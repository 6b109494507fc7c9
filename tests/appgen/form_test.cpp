// The form file, byte for byte: sizes per section, the worked example, the header and end.
#include <gtest/gtest.h>
#include <string>

#include "appgen_run.h"

namespace {

using namespace appgen_test;

// Built from iterators and not from a C string, so the zero bytes that pad the answers are kept.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// 104 bytes: lines of 12, 24, 27 and 12 bytes, an empty line of 2, and the section title of 27.
// The general answers therefore start at offset 104. A hex escape runs on over any hex digit, so
// each \xC4 must be followed by something else, such as the dash, a space or a backslash.
constexpr const char* kHeader = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4-\r\n"
                                "Tavik Application Form\r\n"
                                "Created by VEM v.30 Final\r\n"
                                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4-\r\n\r\n"
                                "\xC4 General Questions \xC4\xC4\xC4\xC4\xC4\r\n";
// 35 bytes: a line break of 2, a rule of 11 with its own 2, and 18 letters and spaces with 2 more.
constexpr const char* kEnd =
    "\r\n\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4-\r\nEnd of Application\r\n";

TEST(FormFile, LeavingAtOnceGives814Bytes) {
    TempFolder folder;
    const RunResult run = RunAppgen(NameAndGeneral("QUILL.APP").then(LeaveFromMenu()), folder.fd());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    const std::string form = Bytes(ReadFile(folder.file("QUILL.APP")));
    // Asserted before the pieces are cut out, as substr() throws when its start lies beyond the
    // end. The size is 104 for the header, 675 for the general answers and 35 for the end.
    ASSERT_EQ(form.size(), 814u);
    EXPECT_EQ(form.substr(0, 104), kHeader);
    EXPECT_EQ(form.substr(814 - 35), kEnd);
    // all general lines confirmed with Enter alone: label then zero bytes
    EXPECT_EQ(form.substr(104, 33), std::string("Alias:     ") + std::string(20, '\0') + "\r\n");
    // The last general line takes 38 bytes, 11 for the label, 25 for the answer and 2 for the line
    // break, and ends at offset 779 where the end block starts.
    EXPECT_EQ(form.substr(104 + 675 - 38, 38),
              std::string("     VGA:  ") + std::string(25, '\0') + "\r\n");
}

TEST(FormFile, EachSectionAddsItsFixedSize) {
    struct Case {
        int item;
        std::size_t bytes;
        const char* header;
        const char* firstLabel;
    };
    // The size added is the same whatever is typed, because answers have fixed widths. Headers and
    // labels are compared byte for byte, so their spelling here is part of the format.
    const Case cases[] = {
        {0, 283, "\r\n\xC4 Ansi Application \xC4\xC4\xC4\xC4-\r\n", "Draw Util:  "},
        {1, 283, "\r\n\xC4 VGA Applicaiton \xC4\xC4\xC4\xC4-\r\n", "Draw Util:  "},
        {2, 247, "\r\n\xC4 Musician Application \xC4\xC4\xC4\xC4-\r\n", "Composer:   "},
        {3, 318, "\r\n\xC4 Coder Application \xC4\xC4\xC4\xC4-\r\n", "Languages:  "},
        {4, 318, "\r\n\xC4 Courier Application \xC4\xC4\xC4\xC4\xC4\r\n", "Modem Type: "},
        {5, 400, "\r\n\xC4 Dist Site Application \xC4\xC4\xC4\xC4-\r\n", "BBS Name:  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        TempFolder folder;
        const RunResult run =
            RunAppgen(NameAndGeneral("A").then(PickAndSkipSection(c.item)).then(LeaveFromMenu()),
                      folder.fd());
        ASSERT_TRUE(run.finished);
        const std::string form = Bytes(ReadFile(folder.file("A")));
        ASSERT_EQ(form.size(), 814 + c.bytes);
        const std::string header = c.header;
        // 779 is 104 + 675, the end of the general answers. A chosen section goes in at that point
        // and pushes the end block back.
        EXPECT_EQ(form.substr(779, header.size()), header);
        EXPECT_EQ(form.substr(779 + header.size(), std::string(c.firstLabel).size()), c.firstLabel);
        EXPECT_EQ(form.substr(form.size() - 35), kEnd);
    }
}

TEST(FormFile, AllSixSectionsInTheOrderChosenGive2663Bytes) {
    TempFolder folder;
    KeyScript keys = NameAndGeneral("ALL.APP");
    // then() extends keys in place, so the sections are queued in this order, which differs from
    // the menu's order on purpose: the form must follow the choice.
    for (const int item : {5, 2, 0, 4, 1, 3}) keys.then(PickAndSkipSection(item));
    const RunResult run = RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
    ASSERT_TRUE(run.finished);
    const std::string form = Bytes(ReadFile(folder.file("ALL.APP")));
    // 814 + 400 + 247 + 283 + 318 + 283 + 318 = 2663.
    ASSERT_EQ(form.size(), 2663u);
    std::size_t last = 0;
    // Each name must be found further on than the one before. "VGA" needs its second word, because
    // the general answers already hold a "VGA:" label that find() would meet first.
    for (const char* name :
         {"Dist Site", "Musician", "Ansi", "Courier", "VGA Applicaiton", "Coder"}) {
        const std::size_t at = form.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
}

TEST(FormFile, WorkedExampleGeneralBlock) {
    TempFolder folder;
    KeyScript keys;
    keys.type("FORM.TXT").enter();
    keys.type("Quill").enter().type("Jo Sample").enter().type("01/02/75").enter().enter();
    keys.type("1 Elm Rd").enter().type("Anytown ZZ").enter().type("55555").enter();
    // Backspace overwrites the "s" with a space, so the answer stored is "none " with five
    // characters, not four.
    keys.type("nones\b").enter().enter(2).type("colour text art").enter().enter(9);
    const RunResult run = RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
    ASSERT_TRUE(run.finished);
    const std::string form = Bytes(ReadFile(folder.file("FORM.TXT")));
    ASSERT_EQ(form.size(), 814u);
    // Builds one line as the file has it: label, answer filled with zero bytes to its fixed width,
    // line break. The answer is taken by value because it is resized here; "Quill" at width 20
    // gains 15 zeros.
    auto line = [](const char* label, std::string answer, int length) {
        answer.resize(static_cast<std::size_t>(length), '\0');
        return std::string(label) + answer + "\r\n";
    };
    std::string expected = line("Alias:     ", "Quill", 20) + line("Real Name: ", "Jo Sample", 20) +
                           line("D.O.B.     ", "01/02/75", 8) + line("Phone #    ", "", 12) +
                           line("Address:   ", "1 Elm Rd", 20) +
                           line("City/St:   ", "Anytown ZZ", 20) + line("Zip Code:  ", "55555", 5) +
                           line("Groups:    ", "none ", 20) + line("User Ref:  ", "", 20) +
                           line("BBS Ref:   ", "", 20) + line("Def ANSI:  ", "colour text art", 25);
    for (const char* label :
         {"     CRT:  ", "     S3M:  ", "     669:  ", "     OOP:  ", "    VCPI:  ", "    DPMI:  ",
          "     v86:  ", "     USR:  ", "     VGA:  "})
        expected += line(label, "", 25);
    // Checks the expected text itself first, so a wrong width in the table above shows up as such
    // and not as a difference in the form.
    ASSERT_EQ(expected.size(), 675u);
    EXPECT_EQ(form.substr(104, 675), expected);
    // The first line once more, with its label given as character codes, so this check does not
    // rest on how the source spells it: 11 + 5 + 15 + 2 = 33 bytes.
    EXPECT_EQ(form.substr(104, 33),
              std::string("\x41\x6C\x69\x61\x73\x3A     Quill") + std::string(15, '\0') + "\r\n");
}

TEST(FormFile, CoderModeXAndMusicNeverReachTheForm) {
    TempFolder folder;
    KeyScript keys = NameAndGeneral("C");
    // The Coder page asks 11 questions: seven are passed with Enter, the next two are answered but
    // not stored, and the last two are stored.
    keys.ext(kDown, 3).enter().enter(7).type("MODEXANSWER").enter().type("MUSICANSWER").enter();
    keys.type("tsr").enter().type("svga").enter();
    const RunResult run = RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
    ASSERT_TRUE(run.finished);
    const std::string form = Bytes(ReadFile(folder.file("C")));
    // The same size as with nothing answered, so the two answers were dropped without leaving an
    // empty line for them.
    EXPECT_EQ(form.size(), 814u + 318u);
    EXPECT_EQ(form.find("MODEX"), std::string::npos);
    EXPECT_EQ(form.find("MUSIC"), std::string::npos);
    // The answer after the two dropped ones must still stand behind its own label, filled to 20
    // bytes: 3 letters and 17 zeros.
    EXPECT_NE(form.find(std::string("Make TSR's? tsr") + std::string(17, '\0') + "\r\n"),
              std::string::npos);
    EXPECT_NE(form.find(std::string("SuperVGA?   svga")), std::string::npos);
}

TEST(FormFile, VgaResolutionKeepsAllSevenCharacters) {
    TempFolder folder;
    KeyScript keys = NameAndGeneral("V");
    keys.ext(kDown, 1).enter().enter(4).type("320x200").enter().type("create").enter().enter(2);
    const RunResult run = RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
    ASSERT_TRUE(run.finished);
    const std::string form = Bytes(ReadFile(folder.file("V")));
    // The answer is exactly as wide as its field, so the line break follows with no zero byte
    // between; a field one character shorter would lose the last digit.
    EXPECT_NE(form.find("Resolution: 320x200\r\nCopy/Create create"), std::string::npos);
}

} // namespace
