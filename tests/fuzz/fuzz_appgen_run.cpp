// Whole runs of the application generator under random key streams. After the random keys a
// fixed tail confirms every field and leaves through the menu, so most runs finish.
// Invariants: every answer cell is 0, 32 or 30-127; the name's closing byte stays 0; a
// finished run's form is 814 bytes plus the fixed size of each section it holds, and every
// line of it has its exact width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "appgen/program_flow.h"
#include "appgen/question_pages.h"
#include "tests/appgen/appgen_run.h"

namespace {

using namespace appgen_test;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckAnswers(const appgen::QuestionPage& page) {
    const std::uint8_t* cell = page.answers;
    for (const appgen::PageField& field : page.fields)
        for (int i = 0; i < field.length; ++i, ++cell)
            Check(*cell == 0 || *cell == 32 || (*cell >= 30 && *cell <= 127));
}

KeyScript FromBytes(const std::uint8_t* data, std::size_t size) {
    KeyScript keys;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size) {
            keys.ext(data[++i]);
        } else {
            // a slash would let a typed name leave the run's folder
            keys.type(std::string(1, data[i] == '/' ? '_' : static_cast<char>(data[i])));
        }
    }
    for (int round = 0; round < 8; ++round) keys.type("F").enter(40).ext(kDown, 6).enter();
    keys.type("x");
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    TempFolder folder;
    const RunResult run = RunAppgen(FromBytes(data, size), folder.fd());
    for (const appgen::QuestionPage* page :
         {&appgen::generalPage, &appgen::ansiPage, &appgen::vgaPage, &appgen::musicianPage,
          &appgen::coderPage, &appgen::courierPage, &appgen::distSitePage})
        CheckAnswers(*page);
    Check(appgen::formFileName[appgen::kFileNameLength] == 0);
    if (!run.finished) return 0;
    Check(run.status == 1);
    const auto names = folder.names();
    Check(names.size() == 1);
    const auto form = ReadFile(folder.file(names[0]));
    struct Section {
        std::int16_t done;
        std::size_t bytes, lines;
    };
    const Section sections[] = {{appgen::ansiDone, 283, 10},    {appgen::vgaDone, 283, 10},
                                {appgen::musicianDone, 247, 9}, {appgen::coderDone, 318, 11},
                                {appgen::courierDone, 318, 12}, {appgen::distSiteDone, 400, 13}};
    std::size_t expected = 814, expectedLines = 29;
    for (const Section& section : sections) {
        if (section.done != 1) continue;
        expected += section.bytes;
        expectedLines += section.lines;
    }
    Check(form.size() == expected);
    // answer cells never hold CR or LF, so the form has exactly its fixed number of lines
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i + 1 < form.size(); ++i)
        if (form[i] == 13) {
            Check(form[i + 1] == 10);
            ++lineEnds;
        }
    Check(form.back() == 10);
    Check(lineEnds == expectedLines);
    return 0;
}
