// Whole runs of the application generator under random key streams. After the random keys a
// fixed tail confirms every field and leaves through the menu, so most runs finish.
//
// The first four bytes plan the run's hazards, deterministically: whether the folder already
// holds a form under the name typed first, after how many keystrokes the run is killed (a
// signal is acted on only while the program waits for a key, so a kill lands between two
// keystrokes; what SIGKILL leaves is the folder at that moment, what a caught signal leaves
// is the folder after AbandonOpenFiles), and a disk that fills after so many bytes of the
// save.
//
// Invariants: every answer cell is 0, 32 or 30-127; the name's closing byte stays 0; a killed
// run, and one that gave up saving, leave the folder as it was; a saved form is 814 bytes plus
// the fixed size of each section it holds, and every line of it has its exact width.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "appgen/program_flow.h"
#include "appgen/question_pages.h"
#include "tests/appgen/appgen_run.h"

namespace {

using namespace appgen_test;

constexpr const char* kOldName = "OLD.APP";
constexpr const char* kOldForm = "the form sent last week";
constexpr std::size_t kPlanBytes = 4;
constexpr std::size_t kNeverCut = 0xFFFF;
constexpr long kFaultStep = 16; // bytes of the save per step of the plan's fault byte

struct Plan {
    bool oldFile = false;
    std::size_t cutAfter = kNeverCut; // keystrokes
    long faultBudget = -1;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckAnswers(const appgen::QuestionPage& page) {
    const std::uint8_t* cell = page.answers;
    for (const appgen::PageField& field : page.fields)
        for (int i = 0; i < field.length; ++i, ++cell)
            Check(*cell == 0 || *cell == 32 || (*cell >= 30 && *cell <= 127));
}

Plan ReadPlan(const std::uint8_t* data) {
    Plan plan;
    plan.oldFile = (data[0] & 1) != 0;
    plan.cutAfter = static_cast<std::size_t>(data[1] | (data[2] << 8));
    if ((data[0] & 2) == 0) plan.cutAfter = kNeverCut;
    if ((data[0] & 4) != 0) plan.faultBudget = data[3] * kFaultStep;
    return plan;
}

KeyScript FromBytes(const Plan& plan, const std::uint8_t* data, std::size_t size) {
    KeyScript keys;
    if (plan.oldFile) keys.type(kOldName).enter();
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
    if (plan.cutAfter < keys.keys.size()) keys.keys.resize(plan.cutAfter);
    return keys;
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The folder as the run found it: the old form untouched, if there was one, and nothing else.
void CheckFolderUntouched(const TempFolder& folder, const std::vector<std::string>& names,
                          const Plan& plan) {
    Check(names ==
          (plan.oldFile ? std::vector<std::string>{kOldName} : std::vector<std::string>{}));
    if (plan.oldFile) Check(Text(ReadFile(folder.file(kOldName))) == kOldForm);
}

void CheckForm(const std::vector<std::uint8_t>& form) {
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kPlanBytes || size > 4096) return 0;
    const Plan plan = ReadPlan(data);
    TempFolder folder;
    if (plan.oldFile) std::ofstream(folder.file(kOldName)) << kOldForm;
    pc::DosFiles files;
    files.faultBudget = plan.faultBudget;
    files.faultError = ENOSPC;
    const RunResult run = RunAppgen(FromBytes(plan, data + kPlanBytes, size - kPlanBytes),
                                    folder.fd(), pc::kDefaultAttribute, files);
    for (const appgen::QuestionPage* page :
         {&appgen::generalPage, &appgen::ansiPage, &appgen::vgaPage, &appgen::musicianPage,
          &appgen::coderPage, &appgen::courierPage, &appgen::distSitePage})
        CheckAnswers(*page);
    Check(appgen::formFileName[appgen::kFileNameLength] == 0);
    if (!run.finished) {
        CheckFolderUntouched(folder, run.namesWhenCut, plan);
        CheckFolderUntouched(folder, folder.names(), plan);
        return 0;
    }
    if (run.status == appgen::kExitFormNotSaved) {
        CheckFolderUntouched(folder, folder.names(), plan);
        return 0;
    }
    Check(run.status == appgen::kExitFinished);
    // The saved form, and perhaps the old one left as it was under its own name.
    const auto names = folder.names();
    Check(names.size() == 1 || (plan.oldFile && names.size() == 2));
    for (const std::string& name : names) {
        const auto bytes = ReadFile(folder.file(name));
        if (name == kOldName && names.size() == 2) {
            Check(Text(bytes) == kOldForm);
        } else {
            CheckForm(bytes);
        }
    }
    return 0;
}
