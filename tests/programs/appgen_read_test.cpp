// appgen --read run as a sysop runs it: on a form a whole headless run saved, and on files
// that are no form (a FIFO nobody writes to, a folder, one longer than any form, a missing
// one), each refused on standard error with its line while the other files are still read.
// With --kit: a kit exported and exported again through --kit, a kit refused before any
// screen is drawn, and the forms of the example kit read with it and refused without it.
#include <fcntl.h>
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
#include "appgen/kit_reader.h"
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

std::string LanternKit() {
    return std::string(TAVIK_SOURCE_DIR) + "/examples/kits/lantern";
}

TEST(AppgenKit, AnExportedKitExportsAgainThroughKitUnchanged) {
    TempFolder folder;
    const std::string first = folder.file("first"), second = folder.file("second");
    ASSERT_EQ(RunAppgenRead(folder, "--export-kit=" + first).status, 0);
    const Outcome again = RunAppgenRead(folder, "--kit=" + first + " --export-kit " + second);
    ASSERT_EQ(again.status, 0) << again.err;
    const int listed = open(first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(TempFolder::Names(listed).size(), 12u); // kit.toml, five screens, six sections
    close(listed);
    for (const std::string_view name : appgen::kScreenNames) {
        const std::string file = std::string(name) + ".bin";
        EXPECT_EQ(Slurp(first + "/" + file), Slurp(second + "/" + file)) << file;
    }
    EXPECT_EQ(Slurp(first + "/kit.toml"), Slurp(second + "/kit.toml"));
}

TEST(AppgenKit, ARefusedKitEndsTheRunBeforeAnyScreen) {
    TempFolder folder;
    const std::string kit = folder.file("kit");
    ASSERT_EQ(RunAppgenRead(folder, "--export-kit=" + kit).status, 0);
    std::ofstream(kit + "/section7.bin", std::ios::binary) << Slurp(kit + "/section6.bin");
    std::ofstream(folder.file("keys"), std::ios::binary) << "A\r";
    const std::string expected =
        "appgen: " + kit + "/section7.bin: an extra screen: kit.toml gives 6 sections\n";
    const Outcome screenshot =
        RunAppgenRead(folder, "--kit=" + kit + " --screenshot=" + folder.file("shot.png") +
                                  " --keys=" + folder.file("keys"));
    EXPECT_EQ(screenshot.status, 2);
    EXPECT_EQ(screenshot.err, expected);
    EXPECT_NE(access(folder.file("shot.png").c_str(), F_OK), 0);
    const Outcome terminal = RunAppgenRead(folder, "--kit=" + kit);
    EXPECT_EQ(terminal.status, 2);
    EXPECT_EQ(terminal.err, expected);
    EXPECT_EQ(terminal.out, "");
}

TEST(AppgenKit, FormsOfAKitAreReadWithThatKit) {
    TempFolder folder;
    // A whole run of the example kit through --screenshot: the form is saved in the folder.
    std::ofstream(folder.file("keys"), std::ios::binary)
        << "L.TXT\rJo\r\r\r\r\r\x1b[B\rPen\r\r\r\x1b[B\x1b[B\rx";
    const std::string run = "cd " + folder.path() + " && " + TAVIK_APPGEN +
                            " --kit=" + LanternKit() + " --screenshot=shot.png --keys=keys";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string form = folder.file("L.TXT");
    const Outcome read = RunAppgenRead(folder, "--read --kit=" + LanternKit() + " " + form);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "=== The Lantern BBS ===\nNew user questionnaire\n\n-- About you --\n"
                        "Handle:    Jo\nReal name:\nCity:\nPhone:\nFound us:\n\n-- Artist --\n"
                        "Editor: Pen\nGroups:\n\n=== end ===\n");
    const Outcome withoutKit = RunAppgenRead(folder, "--read " + form);
    EXPECT_EQ(withoutKit.status, 2);
    EXPECT_EQ(withoutKit.err, "appgen: " + form + ": line 1: not the form's header\n");
}

} // namespace
