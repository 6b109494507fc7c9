// appgen --read run as a sysop runs it: on a form a whole headless run saved, and on files
// that are no form (a FIFO nobody writes to, a folder, one longer than any form, a missing
// one), each refused on standard error with its line while the other files are still read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "appgen/form_reader.h"
#include "tests/appgen/appgen_run.h"

namespace {

using namespace appgen_test;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The arguments go through the shell; folder holds what the run wrote to its streams.
Outcome RunAppgenRead(const TempFolder& folder, const std::string& arguments) {
    const std::string command = std::string(TAVIK_APPGEN) + " " + arguments + " >" +
                                folder.file("out") + " 2>" + folder.file("err") + " </dev/null";
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = Slurp(folder.file("out"));
    outcome.err = Slurp(folder.file("err"));
    return outcome;
}

void Append(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

// All six sections, the form the reader's own test holds as text and JSON.
std::string SaveSixSectionForm(const TempFolder& folder) {
    KeyScript keys = NameAndGeneral("ALL.APP");
    for (const int item : {5, 2, 0, 4, 1, 3}) keys.then(PickAndSkipSection(item));
    const RunResult run = RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
    if (!run.finished) return {};
    return Slurp(folder.file("ALL.APP"));
}

std::span<const std::uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(AppgenRead, PrintsTheSavedFormAsTextAndAsJson) {
    TempFolder folder;
    const std::string form = SaveSixSectionForm(folder);
    ASSERT_EQ(form.size(), appgen::kLargestFormBytes);
    std::string text, json;
    appgen::WriteFormText(Span(form), {Append, &text});
    const std::string path = folder.file("ALL.APP");
    appgen::WriteFormJson(Span(form), appgen::CheckForm(Span(form)), path, {Append, &json});

    const Outcome asText = RunAppgenRead(folder, "--read " + path);
    EXPECT_EQ(asText.status, 0);
    EXPECT_EQ(asText.out, text);
    EXPECT_EQ(asText.err, "");
    const Outcome asJson = RunAppgenRead(folder, "--read --json " + path + " " + path);
    EXPECT_EQ(asJson.status, 0);
    EXPECT_EQ(asJson.out, json + json);
}

TEST(AppgenRead, FilesThatAreNoFormAreRefusedAndTheRestRead) {
    TempFolder folder;
    const std::string form = SaveSixSectionForm(folder);
    ASSERT_FALSE(form.empty());
    std::string text;
    appgen::WriteFormText(Span(form), {Append, &text});
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0700), 0);
    std::ofstream(folder.file("long"), std::ios::binary) << form << std::string(100000, 'x');
    std::ofstream(folder.file("lf"), std::ios::binary) << "x\n";
    struct Case {
        const char* name;
        std::string error; // after "appgen: FOLDER/"
    };
    const Case cases[] = {
        {"fifo", "fifo: line 1: not a regular file"},
        {"folder", "folder: line 1: a folder, not a form"},
        {"long", "long: line 95: bytes after the form's end line"},
        {"lf", "lf: line 1: not the form's header"},
        {"missing", "missing: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            RunAppgenRead(folder, "--read " + folder.file(c.name) + " " + folder.file("ALL.APP"));
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "appgen: " + folder.file(c.error) + "\n");
        EXPECT_EQ(outcome.out, text);
    }
}

TEST(AppgenRead, AFullDiskOnStandardOutputIsAnError) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to write to";
    TempFolder folder;
    ASSERT_FALSE(SaveSixSectionForm(folder).empty());
    const std::string command = std::string(TAVIK_APPGEN) + " --read " + folder.file("ALL.APP") +
                                " >/dev/full 2>" + folder.file("err");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(Slurp(folder.file("err")), "appgen: standard output: No space left on device\n");
}

} // namespace
