// The form reader on any bytes. The first byte chooses the input: even, the bytes that follow
// as they are; odd, a form a whole headless run saved (all six sections), changed by the
// bytes that follow taken as pairs (offset / 11, new byte), so that most inputs get deep into
// the form before they stop being one.
//
// Invariants: a refusal names a line from 1 to one past the last line end and a reason; an
// accepted input is at most the largest form; its text is well-formed UTF-8 whose only
// control byte is LF, one LF per line of the input; its JSON is one line without control
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/form_reader.h"
#include "platform/kit/utf8.h"
#include "tests/appgen/appgen_run.h"

namespace {

using namespace appgen_test;

inline constexpr unsigned char kFirstPrintable = 0x20;
inline constexpr char kLineFeed = '\n';
inline constexpr std::size_t kOffsetStep = 11; // spreads a byte's 256 values over the form

void Check(bool condition) {
    if (!condition) std::abort();
}

std::string SavedForm() {
    TempFolder folder;
    KeyScript keys = NameAndGeneral("F");
    for (const int item : {0, 1, 2, 3, 4, 5}) keys.then(PickAndSkipSection(item));
    const RunResult run = RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
    Check(run.finished);
    const std::vector<std::uint8_t> bytes = ReadFile(folder.file("F"));
    return {bytes.begin(), bytes.end()};
}

void Append(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

std::string Input(const std::uint8_t* data, std::size_t size) {
    if ((data[0] & 1) == 0) return {reinterpret_cast<const char*>(data + 1), size - 1};
    static const std::string form = SavedForm();
    std::string input = form;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        input[(data[i] * kOffsetStep) % input.size()] = static_cast<char>(data[i + 1]);
    return input;
}

void CheckText(const std::string& text, std::size_t lineCount) {
    std::string_view rest = text;
    std::size_t lineFeeds = 0;
    while (!rest.empty()) {
        const auto byte = static_cast<unsigned char>(rest[0]);
        if (byte == kLineFeed) ++lineFeeds;
        Check(byte >= kFirstPrintable || byte == kLineFeed);
        const std::size_t size = pc::DecodeUtf8(rest).size;
        Check(size > 0);
        rest.remove_prefix(size);
    }
    Check(lineFeeds == lineCount);
}

void CheckJson(const std::string& json) {
    Check(!json.empty() && json.back() == kLineFeed);
    for (std::size_t i = 0; i + 1 < json.size(); ++i)
        Check(static_cast<unsigned char>(json[i]) >= kFirstPrintable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string input = Input(data, size);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()),
                                              input.size());
    const appgen::FormLayout layout = appgen::CheckForm(bytes);
    const auto lineCount =
        static_cast<std::size_t>(std::count(input.begin(), input.end(), kLineFeed));
    if (layout.failedLine != 0) {
        Check(layout.failedLine >= 1 &&
              static_cast<std::size_t>(layout.failedLine) <= lineCount + 1);
        Check(!layout.why.empty());
        return 0;
    }
    Check(input.size() <= appgen::kLargestFormBytes);
    Check(layout.sectionCount >= 1 && layout.sectionCount <= appgen::kFormSectionCount);
    std::string text, json;
    appgen::WriteFormText(bytes, {Append, &text});
    CheckText(text, lineCount);
    appgen::WriteFormJson(bytes, layout, std::string_view(input).substr(0, 8), {Append, &json});
    CheckJson(json);
    return 0;
}
