// Terminal bytes per step of a generator run, side by side with a naive full repaint of the
// same screen (every cell, row by row, full colours at every attribute change), in the three
// colour tiers. Prints a table with the targets, then times the encoder.
//
// Each step is a chain of screens: the encoder shows them in order from a fresh terminal and
// the last frame is the one measured, so the terminal state before it is what a run leaves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/screen_encoder.h"

#if TAVIK_BENCH_REAL_SCREENS
#include "tests/appgen/appgen_run.h"
#endif

namespace {

using pc::TextScreen;

// The two limit fields are read together: 0.6 with true means at most 60% of the naive repaint, 3
// with false means at most three bytes, and -1 means the step is only reported. The chain must
// hold at least one screen, since its last one is taken without a check.
struct Step {
    const char* name;
    std::vector<TextScreen> chain; // the last screen is measured
    double limitBytes;             // target in the tiers that have one; < 0: none
    bool limitIsRatio;             // limit as a fraction of the naive repaint
};

struct Tier {
    const char* name;
    pc::ColourTier tier;
    bool byteTarget; // the byte targets hold here; ratio targets hold in every tier
};

// With false in the last row, a step such as "typed letter" cannot miss its one-byte limit in
// 24-bit colour, while the 0.6 ratio of "first screen" is still tested there.
constexpr Tier kTiers[] = {
    {"16-colour", pc::ColourTier::Ansi16, true},
    {"256-colour", pc::ColourTier::Xterm256, true},
    {"24-bit", pc::ColourTier::TrueColour, false},
};

#if TAVIK_BENCH_REAL_SCREENS

constexpr const char* kSource = "generator pages (headless run)";

// Each call runs the generator from its start in a folder of its own, so a script must hold every
// key that leads to the wanted screen.
TextScreen ScreenAfter(const appgen_test::KeyScript& script) {
    appgen_test::TempFolder folder;
    return appgen_test::RunAppgen(script, folder.fd()).machine->text;
}

appgen_test::KeyScript Keys(std::string_view text) {
    appgen_test::KeyScript script;
    script.type(text);
    return script;
}

std::vector<Step> BuildSteps() {
    using appgen_test::KeyScript;
    const TextScreen first = ScreenAfter({});
    const TextScreen a = ScreenAfter(Keys("a"));
    const TextScreen ab = ScreenAfter(Keys("ab"));
    const TextScreen backspace = ScreenAfter(Keys("ab\b"));
    const TextScreen left = ScreenAfter(Keys("ab").ext(appgen_test::kLeft));
    const TextScreen right =
        ScreenAfter(Keys("ab").ext(appgen_test::kLeft).ext(appgen_test::kRight));
    const TextScreen named = ScreenAfter(Keys("BENCH.APP"));
    const TextScreen general = ScreenAfter(Keys("BENCH.APP").enter());
    const TextScreen menu = ScreenAfter(appgen_test::NameAndGeneral("BENCH.APP"));
    const TextScreen moved =
        ScreenAfter(appgen_test::NameAndGeneral("BENCH.APP").ext(appgen_test::kDown));
    // A chain lists each screen a user would pass through, because the encoder's cost depends on
    // what the terminal already shows. "Right" therefore goes through "Left" first.
    return {
        {"first screen", {first}, 0.6, true},
        {"typed letter", {first, a}, 1, false},
        {"Backspace", {first, a, ab, backspace}, 3, false},
        {"Left", {first, a, ab, left}, 3, false},
        {"Right", {first, a, ab, left, right}, 3, false},
        {"menu move", {menu, moved}, 100, false},
        {"page change", {named, general}, -1, false},
    };
}

#else

constexpr const char* kSource = "synthetic pages";

// Columns and rows count from 1 here, while CellOffset takes them from 0. A cell is two bytes, the
// character and then its attribute.
void Put(TextScreen& screen, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const auto offset = static_cast<std::size_t>(pc::CellOffset(column - 1, row - 1));
    screen.cells[offset] = character;
    screen.cells[offset + 1] = attribute;
}

// There is no wrap at the row's end, so the caller must keep the text within column 80.
void Text(TextScreen& screen, int column, int row, std::string_view text, std::uint8_t attribute) {
    for (const char c : text) Put(screen, column++, row, static_cast<std::uint8_t>(c), attribute);
}

// A framed blue page with a title, questions and one grey field per question.
TextScreen Page(int questions) {
    // The background goes in first and the frame and questions overwrite it. The frame lines stop
    // short of the corners, which stay blank. Questions start on row 4, so at most 21 fit above
    // the bottom line on row 25.
    TextScreen screen;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) Put(screen, column, row, ' ', 0x1F);
    }
    for (int column = 2; column < 80; ++column) {
        Put(screen, column, 1, 0xCD, 0x1B);
        Put(screen, column, 25, 0xCD, 0x1B);
    }
    for (int row = 2; row < 25; ++row) {
        Put(screen, 1, row, 0xBA, 0x1B);
        Put(screen, 80, row, 0xBA, 0x1B);
    }
    Text(screen, 28, 2, "Tavik Application Generator", 0x1E);
    for (int q = 0; q < questions; ++q) {
        Text(screen, 4, 4 + q, "Question text goes here:", 0x1A);
        // An unused field cell holds character 0, not a blank; the field covers columns 40 to 69.
        for (int i = 0; i < 30; ++i) Put(screen, 40 + i, 4 + q, 0, 0x70);
    }
    screen.cursorColumn = 40;
    screen.cursorRow = 4;
    return screen;
}

// bar counts from 0. Going from bar 0 to bar 1 changes the attributes of rows 8 and 9 only, 35
// cells on each, and that is what "menu move" measures.
TextScreen Menu(int bar) {
    TextScreen screen = Page(0);
    screen.cursorShape = pc::CursorShape::Hidden;
    const std::string_view items[] = {"ANSI artist",   "VGA artist / animator", "Musician", "Coder",
                                      "Files courier", "Distribution site",     "Finish"};
    for (int i = 0; i < 7; ++i) {
        const std::uint8_t attribute = i == bar ? 0x4E : 0x1F;
        // The blanks must come before the text, or they would erase it; they carry the bar's
        // colour across its full width.
        for (int c = 0; c < 35; ++c) Put(screen, 23 + c, 8 + i, ' ', attribute);
        Text(screen, 25, 8 + i, items[i], attribute);
    }
    return screen;
}

std::vector<Step> BuildSteps() {
    const TextScreen first = Page(1);
    TextScreen a = first;
    Put(a, 40, 4, 'a', 0x70);
    a.cursorColumn = 41;
    TextScreen ab = a;
    Put(ab, 41, 4, 'b', 0x70);
    ab.cursorColumn = 42;
    TextScreen backspace = ab;
    // The erased cell becomes a blank and not the 0 it held before, so this screen differs from a
    // in that cell.
    Put(backspace, 41, 4, ' ', 0x70);
    backspace.cursorColumn = 41;
    // Copied from ab with only the cursor changed, so the step measures a pure cursor move.
    TextScreen left = ab;
    left.cursorColumn = 41;
    TextScreen right = left;
    right.cursorColumn = 42;
    return {
        {"first screen", {first}, 0.6, true},
        {"typed letter", {first, a}, 1, false},
        {"Backspace", {first, a, ab, backspace}, 3, false},
        {"Left", {first, a, ab, left}, 3, false},
        {"Right", {first, a, ab, left, right}, 3, false},
        {"menu move", {Menu(0), Menu(1)}, 100, false},
        {"page change", {first, Page(20)}, -1, false},
    };
}

#endif

// Starts from a fresh terminal state on each call, so results don't depend on the order of calls.
// shown carries over from screen to screen, while out is cleared before each one; the size left at
// the end is the last frame's alone.
std::size_t MeasuredBytes(const Step& step, pc::ColourTier tier) {
    pc::ShownTerminal shown;
    const pc::EncoderOptions options{tier, true};
    static pc::FrameBytes out;
    for (const TextScreen& screen : step.chain) {
        out.Clear();
        pc::EncodeFrame(screen, shown, options, out);
    }
    return out.size;
}

// Takes no terminal state: the result depends only on the screen and the tier.
std::size_t NaiveBytes(const TextScreen& screen, pc::ColourTier tier) {
    static pc::FrameBytes out;
    out.Clear();
    pc::EncodeNaiveFrame(screen, tier, out);
    return out.size;
}

// The order of the tests matters. The ratio test comes before the tier's flag, so ratios count in
// 24-bit colour too. With a limit of 0.6 and a naive repaint of 5000 bytes, up to 3000 bytes pass.
bool MeetsTarget(const Step& step, const Tier& tier, double bytes, double naive) {
    if (step.limitBytes < 0) return true;
    if (step.limitIsRatio) return bytes <= step.limitBytes * naive;
    return !tier.byteTarget || bytes <= step.limitBytes;
}

bool PrintTable(const std::vector<Step>& steps) {
    std::printf("Terminal bytes per step (%s); byte targets hold in 16 and 256 colours\n", kSource);
    std::printf("%-14s", "step");
    for (const Tier& tier : kTiers) std::printf(" %10s %7s %6s", tier.name, "naive", "ratio");
    std::printf("  %-15s\n", "target");
    bool allMet = true;
    for (const Step& step : steps) {
        std::printf("%-14s", step.name);
        bool met = true;
        for (const Tier& tier : kTiers) {
            const auto bytes = static_cast<double>(MeasuredBytes(step, tier.tier));
            const auto naive = static_cast<double>(NaiveBytes(step.chain.back(), tier.tier));
            // One tier over its limit marks the whole step as missed, yet the remaining tiers are
            // still measured and printed.
            met = MeetsTarget(step, tier, bytes, naive) && met;
            std::printf(" %10.0f %7.0f %6.3f", bytes, naive, bytes / naive);
        }
        char target[32] = "-";
        if (step.limitIsRatio) {
            std::snprintf(target, sizeof target, "<= %.1f x naive", step.limitBytes);
        } else if (step.limitBytes >= 0) {
            std::snprintf(target, sizeof target, "<= %.0f", step.limitBytes);
        }
        // A step without a target shows no verdict, and since met stays true for it, it can't
        // affect the result.
        const char* verdict = step.limitBytes < 0 ? "" : (met ? "met" : "MISSED");
        std::printf("  %-15s %s\n", target, verdict);
        allMet = allMet && met;
    }
    std::printf("\n");
    return allMet;
}

// Encoder time for each step's measured frame.
void EncodeStep(benchmark::State& state, const Step* step, pc::ColourTier tier) {
    std::size_t bytes = 0;
    // Each iteration encodes the whole chain, so the time for "Right" covers five frames while the
    // bytes counter gives only the last.
    for (auto _ : state) bytes = MeasuredBytes(*step, tier);
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

int main(int argc, char** argv) {
    // The registered benchmarks keep pointers to these elements until they run, so the vector must
    // stay alive and unchanged after registration.
    static const std::vector<Step> steps = BuildSteps();
    // The table comes before the library reads its arguments, so a benchmark filter doesn't
    // shorten it or alter the verdict.
    const bool met = PrintTable(steps);
    for (const Step& step : steps) {
        for (const Tier& tier : kTiers) {
            // Makes one benchmark for each pair of step and tier, with names such as
            // "encode/16-colour/menu move".
            benchmark::RegisterBenchmark(
                (std::string("encode/") + tier.name + "/" + step.name).c_str(), EncodeStep, &step,
                tier.tier);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The exit status reflects the size targets alone; the timings have no limit.
    return met ? 0 : 1;
}
