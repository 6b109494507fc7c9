// Field tables of the seven pages. Column and row are 1-based screen positions of the
// field's first answer cell; list order is editing order and form-line order.
#include "question_pages.h"

#include <algorithm>
#include <array>

#include "form_file.h"
#include "form_reader.h"
#include "kit.h"
#include "screens/screens.h"

namespace appgen {

// One flag per menu section, 0 until runSection sets it to 1 on entry; selectItem then ignores
// that item. The general page has none because it is not on the menu.
std::int16_t ansiDone = 0, vgaDone = 0, musicianDone = 0, coderDone = 0, courierDone = 0,
             distSiteDone = 0;

namespace {

// Answers are packed in list order with no gaps: Alias takes cells 0-19, Real Name 20-39, D.O.B.
// 40-47. Changing a length moves every later answer, which works because editing and writing add
// up the same lengths.
inline constexpr PageField generalFields[] = {
    {16, 7, 20, "Alias:     "},  {16, 8, 20, "Real Name: "},  {16, 9, 8, "D.O.B.     "},
    {16, 10, 12, "Phone #    "}, {16, 11, 20, "Address:   "}, {16, 12, 20, "City/St:   "},
    {16, 13, 5, "Zip Code:  "},  {16, 14, 20, "Groups:    "}, {16, 15, 20, "User Ref:  "},
    {16, 16, 20, "BBS Ref:   "}, {51, 7, 25, "Def ANSI:  "},  {51, 8, 25, "     CRT:  "},
    {51, 9, 25, "     S3M:  "},  {51, 10, 25, "     669:  "}, {51, 11, 25, "     OOP:  "},
    {51, 12, 25, "    VCPI:  "}, {51, 13, 25, "    DPMI:  "}, {51, 14, 25, "     v86:  "},
    {51, 15, 25, "     USR:  "}, {51, 16, 25, "     VGA:  "},
};

// The ANSI and VGA pages differ only in the Resolution field's length.
constexpr std::array<PageField, 8> artistFields(std::int16_t resolutionLength) {
    // The outer braces are the std::array, the inner ones its built-in array. The last label is
    // twelve blanks, not an empty string, so this continuation of Other still gets its own form
    // line, aligned with the one above.
    return {{
        {7, 8, 25, "Draw Util:  "},
        {24, 11, 10, "Length:     "},
        {7, 14, 24, "Style:      "},
        {28, 16, 3, "Animation?  "},
        {65, 8, resolutionLength, "Resolution: "},
        {46, 12, 25, "Copy/Create "},
        {46, 16, 25, "Other:      "},
        {46, 17, 25, "            "},
    }};
}

// 143 answer cells in all; the VGA page has 144.
inline constexpr auto ansiFields = artistFields(6);
inline constexpr auto vgaFields = artistFields(7);

inline constexpr PageField musicianFields[] = {
    {7, 8, 25, "Composer:   "},   {20, 11, 15, "File Form:  "}, {7, 15, 25, "Avg Length: "},
    {25, 17, 2, "SelfRating: "},  {60, 9, 15, "Samples?    "},  {47, 13, 25, "Instrument: "},
    {65, 16, 10, "Style:      "},
};

// The ModeX and Music answers have no form line.
inline constexpr PageField coderFields[] = {
    {7, 8, 25, "Languages:  "},
    {22, 11, 15, "Programs:   "},
    {31, 14, 3, "386 Code?   "},
    {16, 17, 20, "Avg Size:   "},
    {49, 8, 20, "Int 10h?    "},
    {49, 9, 20, "Int 33h?    "},
    {51, 12, 20, "DPMI Code?  "},
    {51, 13, 20, ""},
    {51, 14, 20, ""},
    {51, 15, 20, "Make TSR's? "},
    {51, 16, 20, "SuperVGA?   "},
};

// Here too the last entry continues Other under a label of blanks, so both rows reach the form.
inline constexpr PageField courierFields[] = {
    {7, 8, 25, "Modem Type: "},   {17, 11, 20, "Nets:       "}, {34, 13, 3, "InterNet?   "},
    {7, 16, 20, "Best BBS:   "},  {34, 16, 3, "Area Code:  "},  {67, 7, 3, "LD Calls?   "},
    {52, 10, 20, "How Often:  "}, {72, 12, 3, "Own Money?  "},  {46, 15, 25, "Other:      "},
    {46, 16, 25, "            "},
};

// Labels on this page are eleven characters wide, not twelve as on the other menu pages, and the
// two continuation labels match that width to keep the answers aligned.
inline constexpr PageField distSiteFields[] = {
    {14, 8, 23, "BBS Name:  "},  {14, 9, 12, "Phone #:   "},  {14, 10, 23, "Nets:      "},
    {14, 11, 23, "Software:  "}, {24, 14, 3, "Mem Leech: "},  {7, 17, 25, "InterNet:  "},
    {56, 9, 20, "Own Cour?  "},  {56, 12, 20, "Time Up:   "}, {46, 15, 25, "Other:     "},
    {46, 16, 25, "           "}, {46, 17, 25, "           "},
};

// Sizes the answer arrays at compile time. Fields without a label count too, because the editor
// stores their cells and the writer steps over them: coderFields needs 203 cells, 40 of them for
// its two unlabelled fields.
constexpr std::size_t answerCells(std::span<const PageField> fields) {
    std::size_t total = 0;
    for (const PageField& field : fields) total += static_cast<std::size_t>(field.length);
    return total;
}

// Bytes on disk: every LF becomes CR LF.
constexpr std::size_t diskBytes(std::string_view text) {
    // For example, the two kEndTexts strings hold 13 and 19 characters with 2 and 1 line feeds,
    // giving 15 + 20 = 35 bytes.
    return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A page's block of the form: its header, then label, answer and CR LF per labelled field.
constexpr std::size_t blockBytes(std::string_view header, std::span<const PageField> fields) {
    // Mirrors what runSection and writePageLines write, so a change to the line format there must
    // be made here too. The Alias line counts 11 + 20 + 2 = 33 bytes; the final 2 is the CR LF.
    std::size_t total = diskBytes(header);
    for (const PageField& field : fields)
        if (!field.label.empty())
            total += field.label.size() + static_cast<std::size_t>(field.length) + 2;
    return total;
}

constexpr std::size_t largestFormBytes() {
    // The general page has no header of its own, since its title is the last of kHeaderTexts. Its
    // 20 lines come to 675 bytes: 415 answer cells plus 13 for each label and line end.
    std::size_t total = blockBytes({}, generalFields);
    for (const std::string_view text : kHeaderTexts) total += diskBytes(text);
    for (const std::string_view text : kEndTexts) total += diskBytes(text);
    // Each section is added once, which is the worst case because the done flags let a section run
    // only once. A new section must be added here, or the size check below will not cover it.
    return total + blockBytes(kAnsiHeader, ansiFields) + blockBytes(kVgaHeader, vgaFields) +
           blockBytes(kMusicianHeader, musicianFields) + blockBytes(kCoderHeader, coderFields) +
           blockBytes(kCourierHeader, courierFields) + blockBytes(kDistSiteHeader, distSiteFields);
}

// The form is held whole until it is saved (platform/dos_files.h).
static_assert(largestFormBytes() <= pc::kFileBufferBytes, "the largest form must fit in memory");
static_assert(largestFormBytes() == kLargestFormBytes, "the reader's bound is the largest form");

// Raw cells without terminators; 0 marks one that was never touched. The pages below point into
// these arrays, so they must keep static storage.
std::array<std::uint8_t, answerCells(generalFields)> generalAnswers{};
std::array<std::uint8_t, answerCells(ansiFields)> ansiAnswers{};
std::array<std::uint8_t, answerCells(vgaFields)> vgaAnswers{};
std::array<std::uint8_t, answerCells(musicianFields)> musicianAnswers{};
std::array<std::uint8_t, answerCells(coderFields)> coderAnswers{};
std::array<std::uint8_t, answerCells(courierFields)> courierAnswers{};
std::array<std::uint8_t, answerCells(distSiteFields)> distSiteAnswers{};

} // namespace

// With a null doneFlag this page must not go to runSection, which writes through that pointer.
// runGeneralPage uses only its fields and answers and places the screen itself.
const QuestionPage generalPage{&baseScreen, 0, nullptr, {}, generalFields, generalAnswers.data()};
// The block is placed at row offset 4, under the part of the base screen that stays visible. The
// page is const, but its flag and answer cells are changed through the pointers.
const QuestionPage ansiPage{&ansiBlock, 4, &ansiDone, kAnsiHeader, ansiFields, ansiAnswers.data()};
const QuestionPage vgaPage{&vgaBlock, 4, &vgaDone, kVgaHeader, vgaFields, vgaAnswers.data()};
const QuestionPage musicianPage{
    &musicianBlock, 4, &musicianDone, kMusicianHeader, musicianFields, musicianAnswers.data()};
const QuestionPage coderPage{&coderBlock,  4,           &coderDone,
                             kCoderHeader, coderFields, coderAnswers.data()};
const QuestionPage courierPage{&courierBlock,        4, &courierDone, kCourierHeader, courierFields,
                               courierAnswers.data()};
const QuestionPage distSitePage{
    &distSiteBlock, 4, &distSiteDone, kDistSiteHeader, distSiteFields, distSiteAnswers.data()};

const QuestionPage* const sectionPages[kSectionCount] = {
    &ansiPage, &vgaPage, &musicianPage, &coderPage, &courierPage, &distSitePage,
};

namespace {

void clearPage(const QuestionPage& page) {
    std::fill_n(page.answers, answerCells(page.fields), std::uint8_t{0});
    if (page.doneFlag != nullptr) *page.doneFlag = 0;
}

} // namespace

void clearQuestionPages() {
    const Kit& kit = ActiveKit();
    clearPage(*kit.generalPage);
    for (const QuestionPage* page : kit.sections) clearPage(*page);
}

} // namespace appgen
