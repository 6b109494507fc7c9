// The form reader on the largest form (all six sections, from a whole headless run): checking
// its lines, and writing it as text and as JSON into a reused string. A sysop reading a
// folder of forms pays this per form, on top of one open, fstat and read.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "appgen/form_reader.h"
#include "tests/appgen/appgen_run.h"

namespace {

using namespace appgen_test;

const std::string& LargestForm() {
    static const std::string form = [] {
        TempFolder folder;
        KeyScript keys = NameAndGeneral("F");
        for (const int item : {0, 1, 2, 3, 4, 5}) keys.then(PickAndSkipSection(item));
        (void)RunAppgen(keys.then(LeaveFromMenu()), folder.fd());
        const std::vector<std::uint8_t> bytes = ReadFile(folder.file("F"));
        return std::string(bytes.begin(), bytes.end());
    }();
    return form;
}

std::span<const std::uint8_t> Bytes() {
    const std::string& form = LargestForm();
    return {reinterpret_cast<const std::uint8_t*>(form.data()), form.size()};
}

void Append(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

void BM_CheckForm(benchmark::State& state) {
    const std::span<const std::uint8_t> bytes = Bytes();
    for (auto _ : state) benchmark::DoNotOptimize(appgen::CheckForm(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_CheckAndWrite(benchmark::State& state, bool json) {
    const std::span<const std::uint8_t> bytes = Bytes();
    std::string out;
    out.reserve(4 * bytes.size());
    for (auto _ : state) {
        out.clear();
        const appgen::FormLayout layout = appgen::CheckForm(bytes);
        if (layout.failedLine != 0) continue;
        if (json) {
            appgen::WriteFormJson(bytes, layout, "F", {Append, &out});
        } else {
            appgen::WriteFormText(bytes, {Append, &out});
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_CheckForm);
BENCHMARK_CAPTURE(BM_CheckAndWrite, text, false);
BENCHMARK_CAPTURE(BM_CheckAndWrite, json, true);

} // namespace

BENCHMARK_MAIN();
