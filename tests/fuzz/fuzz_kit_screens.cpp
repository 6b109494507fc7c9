// The .bin and .ans readers of kit screens on any bytes, both on the same input.
//
// Invariants: a refusal has a place and a reason; an accepted screen has 1-22 rows and no cell
// with attribute bit 7; a .bin accepted is the input's cells, and written out again it reads
// back to the same cells.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "appgen/kit_screens.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckScreen(const appgen::BlockCells& block) {
    Check(block.rowCount >= 1 && block.rowCount <= appgen::kMaxBlockRows);
    const auto bytes = static_cast<std::size_t>(block.rowCount) * pc::kTextRowBytes;
    for (std::size_t at = 1; at < bytes; at += 2) Check((block.cells[at] & 0x80) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static appgen::BlockCells block, again;
    const std::span<const std::uint8_t> bytes(data, size);
    appgen::FileProblem problem;
    if (appgen::ReadBinScreen(bytes, block, problem)) {
        CheckScreen(block);
        const pc::ScreenBlock written{block.cells.data(), block.rowCount};
        const std::vector<std::uint8_t> file = appgen::WriteBinScreen(written, "fuzz");
        Check(appgen::ReadBinScreen(file, again, problem));
        const auto cellBytes = static_cast<std::size_t>(block.rowCount) * pc::kTextRowBytes;
        Check(
            again.rowCount == block.rowCount &&
            std::equal(block.cells.begin(), block.cells.begin() + cellBytes, again.cells.begin()));
    } else {
        Check(!problem.place.empty() && !problem.what.empty());
    }
    problem = {};
    if (appgen::ReadAnsScreen(bytes, block, problem)) {
        CheckScreen(block);
    } else {
        Check(!problem.place.empty() && !problem.what.empty());
    }
    return 0;
}
