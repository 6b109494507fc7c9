// The form reader on forms the writer made in whole headless runs: the text and the JSON of
// a six-section form as literals, every form size the writer makes read back, and a table of
// damaged forms each refused at the line where it stops being a form.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "appgen/form_reader.h"
#include "appgen_run.h"

namespace {

using namespace appgen_test;

// PC glyphs typed as characters: 30 and 31 the triangles, 127 the house.
inline constexpr char kUpTriangleCode = 30;
inline constexpr char kDownTriangleCode = 31;
inline constexpr char kHouseCode = 127;

void Append(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

std::span<const std::uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string Text(const std::string& form) {
    std::string out;
    appgen::WriteFormText(Span(form), {Append, &out});
    return out;
}

std::string Json(const std::string& form, std::string_view name) {
    std::string out;
    appgen::WriteFormJson(Span(form), appgen::CheckForm(Span(form)), name, {Append, &out});
    return out;
}

constexpr std::string_view kSixSectionText = R"text(─────────-
Tavik Application Form
Created by VEM v.30 Final
─────────-

─ General Questions ─────
Alias:     Quill
Real Name: Jo "Q" Sample\
D.O.B.
Phone #    ▲▼⌂
Address:     left
City/St:
Zip Code:
Groups:
User Ref:
BBS Ref:
Def ANSI:
     CRT:
     S3M:
     669:
     OOP:
    VCPI:
    DPMI:
     v86:
     USR:
     VGA:

─ Dist Site Application ────-
BBS Name:  Far Point
Phone #:
Nets:
Software:
Mem Leech:
InterNet:
Own Cour?
Time Up:
Other:



─ Musician Application ────-
Composer:
File Form:
Avg Length:
SelfRating:
Samples?
Instrument:
Style:

─ Ansi Application ────-
Draw Util:
Length:
Style:
Animation?
Resolution:
Copy/Create
Other:


─ Courier Application ─────
Modem Type:
Nets:
InterNet?
Best BBS:
Area Code:
LD Calls?
How Often:
Own Money?
Other:


─ VGA Applicaiton ────-
Draw Util:
Length:
Style:
Animation?
Resolution:
Copy/Create
Other:


─ Coder Application ────-
Languages:
Programs:
386 Code?
Avg Size:
Int 10h?
Int 33h?
DPMI Code?
Make TSR's?
SuperVGA?

──────────-
End of Application
)text";

constexpr std::string_view kSixSectionJson =
    R"j({"file":"ALL.APP","sections":[{"title":"General Questions","answers":[{"label":"Alias:","answer":"Quill"})j"
    R"j(,{"label":"Real Name:","answer":"Jo \"Q\" Sample\\"},{"label":"D.O.B.","answer":""})j"
    R"j(,{"label":"Phone #","answer":"▲▼⌂"},{"label":"Address:","answer":"  left"})j"
    R"j(,{"label":"City/St:","answer":""},{"label":"Zip Code:","answer":""})j"
    R"j(,{"label":"Groups:","answer":""},{"label":"User Ref:","answer":""})j"
    R"j(,{"label":"BBS Ref:","answer":""},{"label":"Def ANSI:","answer":""})j"
    R"j(,{"label":"CRT:","answer":""},{"label":"S3M:","answer":""})j"
    R"j(,{"label":"669:","answer":""},{"label":"OOP:","answer":""})j"
    R"j(,{"label":"VCPI:","answer":""},{"label":"DPMI:","answer":""})j"
    R"j(,{"label":"v86:","answer":""},{"label":"USR:","answer":""})j"
    R"j(,{"label":"VGA:","answer":""}]})j"
    R"j(,{"title":"Dist Site Application","answers":[{"label":"BBS Name:","answer":"Far Point"})j"
    R"j(,{"label":"Phone #:","answer":""},{"label":"Nets:","answer":""})j"
    R"j(,{"label":"Software:","answer":""},{"label":"Mem Leech:","answer":""})j"
    R"j(,{"label":"InterNet:","answer":""},{"label":"Own Cour?","answer":""})j"
    R"j(,{"label":"Time Up:","answer":""},{"label":"Other:","answer":""})j"
    R"j(,{"label":"","answer":""},{"label":"","answer":""}]})j"
    R"j(,{"title":"Musician Application","answers":[{"label":"Composer:","answer":""})j"
    R"j(,{"label":"File Form:","answer":""},{"label":"Avg Length:","answer":""})j"
    R"j(,{"label":"SelfRating:","answer":""},{"label":"Samples?","answer":""})j"
    R"j(,{"label":"Instrument:","answer":""},{"label":"Style:","answer":""}]})j"
    R"j(,{"title":"Ansi Application","answers":[{"label":"Draw Util:","answer":""})j"
    R"j(,{"label":"Length:","answer":""},{"label":"Style:","answer":""})j"
    R"j(,{"label":"Animation?","answer":""},{"label":"Resolution:","answer":""})j"
    R"j(,{"label":"Copy/Create","answer":""},{"label":"Other:","answer":""})j"
    R"j(,{"label":"","answer":""}]})j"
    R"j(,{"title":"Courier Application","answers":[{"label":"Modem Type:","answer":""})j"
    R"j(,{"label":"Nets:","answer":""},{"label":"InterNet?","answer":""})j"
    R"j(,{"label":"Best BBS:","answer":""},{"label":"Area Code:","answer":""})j"
    R"j(,{"label":"LD Calls?","answer":""},{"label":"How Often:","answer":""})j"
    R"j(,{"label":"Own Money?","answer":""},{"label":"Other:","answer":""})j"
    R"j(,{"label":"","answer":""}]})j"
    R"j(,{"title":"VGA Applicaiton","answers":[{"label":"Draw Util:","answer":""})j"
    R"j(,{"label":"Length:","answer":""},{"label":"Style:","answer":""})j"
    R"j(,{"label":"Animation?","answer":""},{"label":"Resolution:","answer":""})j"
    R"j(,{"label":"Copy/Create","answer":""},{"label":"Other:","answer":""})j"
    R"j(,{"label":"","answer":""}]})j"
    R"j(,{"title":"Coder Application","answers":[{"label":"Languages:","answer":""})j"
    R"j(,{"label":"Programs:","answer":""},{"label":"386 Code?","answer":""})j"
    R"j(,{"label":"Avg Size:","answer":""},{"label":"Int 10h?","answer":""})j"
    R"j(,{"label":"Int 33h?","answer":""},{"label":"DPMI Code?","answer":""})j"
    R"j(,{"label":"Make TSR's?","answer":""},{"label":"SuperVGA?","answer":""}]}]})j"
    "\n";

std::string RunForm(const KeyScript& keys, const char* name) {
    TempFolder folder;
    const RunResult run = RunAppgen(keys, folder.fd());
    if (!run.finished) return {};
    const std::vector<std::uint8_t> bytes = ReadFile(folder.file(name));
    return {bytes.begin(), bytes.end()};
}

// All six sections in the order 5, 2, 0, 4, 1, 3; typed answers on the general page (a
// quote, a backslash, the PC glyphs, leading blanks) and on the first section.
std::string SixSectionForm() {
    KeyScript keys;
    keys.type("ALL.APP").enter();
    keys.type("Quill").enter().type("Jo \"Q\" Sample\\").enter().enter();
    keys.type(std::string{kUpTriangleCode, kDownTriangleCode, kHouseCode}).enter();
    keys.type("  left").enter().enter(15);
    keys.ext(kDown, 5).enter().type("Far Point").enter().enter(10);
    for (const int item : {2, 0, 4, 1, 3}) keys.then(PickAndSkipSection(item));
    return RunForm(keys.then(LeaveFromMenu()), "ALL.APP");
}

TEST(FormReader, SixSectionFormAsTextAndJson) {
    const std::string form = SixSectionForm();
    ASSERT_EQ(form.size(), appgen::kLargestFormBytes);
    const appgen::FormLayout layout = appgen::CheckForm(Span(form));
    ASSERT_EQ(layout.failedLine, 0) << layout.why;
    EXPECT_EQ(layout.sectionCount, 7);
    EXPECT_EQ(Text(form), kSixSectionText);
    EXPECT_EQ(Json(form, "ALL.APP"), kSixSectionJson);
}

// Each form size the writer makes reads back with its sections in the order written.
TEST(FormReader, EveryFormTheWriterMakesReadsBack) {
    const appgen::QuestionPage* const pages[] = {&appgen::ansiPage,     &appgen::vgaPage,
                                                 &appgen::musicianPage, &appgen::coderPage,
                                                 &appgen::courierPage,  &appgen::distSitePage};
    const std::string general = RunForm(NameAndGeneral("G").then(LeaveFromMenu()), "G");
    const appgen::FormLayout generalLayout = appgen::CheckForm(Span(general));
    EXPECT_EQ(generalLayout.failedLine, 0) << generalLayout.why;
    EXPECT_EQ(generalLayout.sectionCount, 1);
    for (int item = 0; item < 6; ++item) {
        SCOPED_TRACE(item);
        const std::string form =
            RunForm(NameAndGeneral("S").then(PickAndSkipSection(item)).then(LeaveFromMenu()), "S");
        const appgen::FormLayout layout = appgen::CheckForm(Span(form));
        ASSERT_EQ(layout.failedLine, 0) << layout.why;
        ASSERT_EQ(layout.sectionCount, 2);
        EXPECT_EQ(layout.sections[0].page, &appgen::generalPage);
        EXPECT_EQ(layout.sections[1].page, pages[item]);
        EXPECT_EQ(layout.sections[1].firstAnswerLine, 779 + pages[item]->headerText.size() + 2);
    }
}

TEST(FormReader, JsonEscapesTheFileName) {
    const std::string form = RunForm(NameAndGeneral("G").then(LeaveFromMenu()), "G");
    const std::string json = Json(form, "a\"b\\c\x01\x7f\xff\xe2\x94\x80.app");
    constexpr std::string_view kStart = R"({"file":"a\"b\\c\u0001\u007f\ufffd─.app","sections")";
    EXPECT_EQ(json.substr(0, kStart.size()), kStart);
}

// One section (ANSI): lines 1-6 header, 7-26 general, 27 blank, 28 the section's header
// line, 29-36 its answers, 37-39 the end.
std::string OneSectionForm() {
    return RunForm(NameAndGeneral("A").then(PickAndSkipSection(0)).then(LeaveFromMenu()), "A");
}

std::string Without(std::string bytes, char removed) {
    std::erase(bytes, removed);
    return bytes;
}

std::string Replaced(std::string bytes, std::size_t at, std::string_view with) {
    return bytes.replace(at, with.size(), with);
}

TEST(FormReader, DamagedFormsAreRefusedAtTheirLine) {
    const std::string six = SixSectionForm();
    const std::string one = OneSectionForm();
    ASSERT_EQ(one.size(), 814u + 283u);
    const std::string ansiBlock = one.substr(779, 283);
    std::string binary;
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        std::string_view why;
    };
    const Case cases[] = {
        {"empty", "", 1, "an empty file"},
        {"cut inside the first answer line", six.substr(0, 104 + 20), 7,
         "the file ends inside the line"},
        {"cut after the header", six.substr(0, 104), 7, "the file ends before the form does"},
        {"cut before the end lines", one.substr(0, 779 + 283), 37,
         "the file ends before the form does"},
        {"wrong header", Replaced(six, 12, "Tavyk"), 2, "not the form's header"},
        {"LF-only line ends", Without(six, '\r'), 1, "LF alone where the form has CR LF"},
        {"CR alone", Replaced(six, 11, "x"), 1, "CR alone where the form has CR LF"},
        {"binary", binary, 1, "not the form's header"},
        {"one byte too long", six + "x", 95, "bytes after the form's end line"},
        {"two forms in one", six + six, 95, "bytes after the form's end line"},
        {"wrong label", Replaced(six, 104, "B"), 7, "not the answer line this label starts"},
        {"answer one cell wider", std::string(six).insert(104 + 11, "x"), 7,
         "the answer is not as wide as its field"},
        {"answer one cell narrower", std::string(six).erase(104 + 11, 1), 7,
         "the answer is not as wide as its field"},
        {"no blank line before a section", std::string(one).erase(779, 2), 27,
         "not the blank line before a section or the end"},
        {"unknown section", Replaced(one, 779 + 4, "Anzi"), 28,
         "not a section's header line nor the end line"},
        {"a section twice", one.substr(0, 779) + ansiBlock + ansiBlock + one.substr(779 + 283), 38,
         "a section given twice"},
        {"wrong end line", Replaced(one, one.size() - 5, "x"), 39, "not the form's end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const appgen::FormLayout layout = appgen::CheckForm(Span(c.bytes));
        EXPECT_EQ(layout.failedLine, c.line);
        EXPECT_EQ(layout.why, c.why);
    }
}

} // namespace
