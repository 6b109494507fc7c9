// The intro flow on the headless host: start-up state, the frame loop's key handling and
// pass count, the credit line after exit, and frame hashes after N passes from fixed clocks.
#include <string>
#include <string_view>
#include <vector>

#include "intro_fixture.h"
#include "platform/kit/still_png.h"

namespace adintro_test {
namespace {

// Drives the intro in two ways and then inspects the bound machine: as a whole through RunIntro,
// which ends by throwing pc::ProcessEnded, or in steps through StartUp and RunPass, or
// RunIntroPasses. The intro's state is global and outlives a run, so a test that needs a second
// clean run calls SetUp again, which replaces machine and host and resets that state. Keys and
// clock therefore have to be set after SetUp, and the clock before the intro starts, because the
// star seed is taken from it.
class IntroFlowTest : public IntroTest {
  protected:
    // Runs the whole intro; returns the exit status it ended with.
    int RunToExit() {
        try {
            adintro::RunIntro();
        } catch (const pc::ProcessEnded& ended) {
            return ended.status;
        }
        // A plain return is a failure in itself; the -1 also fails the callers, which expect
        // status 0.
        ADD_FAILURE() << "RunIntro returned without ending the process";
        return -1;
    }
};

TEST_F(IntroFlowTest, StartUpPreparesScreenStarsAndSwitches) {
    // Non-zero filler, so that the black rows checked below prove the mode set cleared the frame
    // buffer.
    machine->vga.frameBuffer.fill(0x77);
    host->SetClock({12, 34, 56, 78});
    adintro::StartUp();
    EXPECT_EQ(machine->vga.mode, pc::kModeGraphics);
    EXPECT_FALSE(machine->breakCheck);
    EXPECT_FALSE(adintro::rotateX);
    EXPECT_FALSE(adintro::rotateY);
    EXPECT_TRUE(adintro::rotateZ);
    EXPECT_EQ(adintro::keyCode, 32);
    EXPECT_EQ(adintro::scrollPosition, 0);
    for (const adintro::Star& star : adintro::starTable) {
        ASSERT_EQ(star.screenX, 160);
        ASSERT_EQ(star.screenY, 100);
        // Depths span 16000 values, 256 to 256 + 15999.
        ASSERT_GE(star.z, 256);
        ASSERT_LE(star.z, 16255);
    }
    // 700 stars, three draws each, from the clock's seed.
    std::uint32_t seed = 944639010u;
    // Replays the generator to find where 2100 draws leave it; the unsigned product wraps modulo
    // 2^32. The start value is the clock packed as seconds, hundredths, hours, minutes from the
    // high byte down: 56, 78, 12, 34 is 0x384E0C22, or 944639010. A draw added to or dropped from
    // start-up changes the result.
    for (int i = 0; i < 2100; ++i) seed = seed * 134775813u + 1u;
    EXPECT_EQ(machine->randomSeed, seed);
    // Rows outside the logo are black (the mode set cleared them, no star drawn yet).
    for (int y = 0; y < 200; ++y) {
        // The logo is 111 rows high from row 49, so its last row is 49 + 110 = 159.
        if (y >= 49 && y <= 159) continue;
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0);
    }
    // Start-up waits for no retrace, which lets the key test count exactly two per pass.
    EXPECT_EQ(machine->vga.retraceCount, 0u);
}

TEST_F(IntroFlowTest, KeysAreReadOnePerPassUntilEscape) {
    struct Case {
        std::string_view name;
        std::vector<pc::Keystroke> typed; // waiting before the loop starts
        std::vector<int> codes;           // keyCode after each pass
    };
    // A key without a character takes two passes, 0 and then its scan code, so {0, 72} and Escape
    // make three passes from two keystrokes. The {0, 0} keystroke is the exception and reads as 3
    // in one pass. The character alone decides what Escape is: code 27 with scan code 0 ends the
    // loop, 'x' with scan code 1 does not.
    const std::vector<Case> kCases = {
        {"escape waiting", {{kEscape, 1}}, {27}},
        {"escape with no scan code", {{kEscape, 0}}, {27}},
        {"two letters first", {{'a', 30}, {'b', 48}, {kEscape, 1}}, {'a', 'b', 27}},
        {"cursor key reads 0 then its scan code", {{0, 72}, {kEscape, 1}}, {0, 72, 27}},
        {"function key", {{0, 59}, {'q', 16}, {kEscape, 1}}, {0, 59, 'q', 27}},
        {"ctrl-c reads 3", {{3, 46}, {kEscape, 1}}, {3, 27}},
        {"ctrl-break's empty keystroke reads 3", {{0, 0}, {kEscape, 1}}, {3, 27}},
        {"scan code of escape without its character", {{'x', 1}, {kEscape, 1}}, {'x', 27}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so keys and state left by the previous case must be
        // dropped here.
        SetUp();
        for (const pc::Keystroke& key : c.typed) Push(key.character, key.scanCode);
        adintro::StartUp();
        std::vector<int> codes;
        do {
            adintro::RunPass();
            // The cap of 20 passes turns a missed Escape into a failed comparison instead of an
            // endless loop.
            codes.push_back(adintro::keyCode);
        } while (adintro::keyCode != kEscape && codes.size() < 20);
        EXPECT_EQ(codes, c.codes);

        // The same keys again on a new machine, now through RunIntro, to show that the real loop
        // stops on the same pass as the hand-driven one.
        SetUp();
        for (const pc::Keystroke& key : c.typed) Push(key.character, key.scanCode);
        EXPECT_EQ(RunToExit(), 0);
        EXPECT_EQ(adintro::CompletedPasses(), static_cast<int>(c.codes.size()));
        // The pass that reads Escape still runs to its end and is counted: two letters and Escape
        // give 3 passes and 6 retraces.
        EXPECT_EQ(machine->vga.retraceCount, 2 * c.codes.size());
    }
}

TEST_F(IntroFlowTest, NoKeyKeepsTheLastCode) {
    Push('z', 44);
    adintro::StartUp();
    for (int pass = 0; pass < 5; ++pass) {
        adintro::RunPass();
        EXPECT_EQ(adintro::keyCode, 'z');
    }
    // Typed while running: the host delivers keys as the loop polls.
    host->AddText("ab");
    // Queued behind the two letters, so the call below reads 'a', 'b' and Escape and stops after 3
    // of its 100 passes; the five passes above are not in its result.
    host->AddKeystroke({kEscape, 1});
    EXPECT_EQ(adintro::RunIntroPasses(100), 3);
}

TEST_F(IntroFlowTest, CreditLineAfterEscape) {
    // A blue background instead of black shows whether the credit keeps the background that was
    // there at the start.
    machine->text.startAttribute = 0x17; // light grey on blue
    machine->text.attribute = 0x17;
    Push(kEscape, 1);
    ASSERT_EQ(RunToExit(), 0);
    constexpr std::string_view kText = "Art and Coding by: Quillfeather [TAVIK]";
    // One hex digit per character of the text, giving its foreground colour, split at the words; a
    // space takes the last digit of its word's group.
    constexpr std::string_view kColours = "F788"
                                          "F788"
                                          "F788888"
                                          "F788"
                                          "7FFFFFFFFFFFF"
                                          "8"
                                          "77777"
                                          "8";
    static_assert(kText.size() == kColours.size());
    for (int column = 0; column < 80; ++column) {
        // A cell is two bytes, character then attribute, so column 3 is at bytes 6 and 7.
        const std::size_t at = static_cast<std::size_t>(column) * 2;
        const bool credit = static_cast<std::size_t>(column) < kText.size();
        const char expected = credit ? kText[static_cast<std::size_t>(column)] : ' ';
        const int colour =
            credit
                ? std::stoi(std::string(1, kColours[static_cast<std::size_t>(column)]), nullptr, 16)
                : 7;
        EXPECT_EQ(machine->text.cells[at], expected) << "column " << column;
        // High nibble background, low nibble foreground: the 'A' with digit F is 0x1F, and the
        // blanks after the credit are 0x17.
        EXPECT_EQ(machine->text.cells[at + 1], 0x10 | colour) << "column " << column;
    }
    // Byte 160 is the start of the second row, 80 columns of two bytes; from there on the screen
    // is blank in the starting attribute.
    for (std::size_t at = 160; at < machine->text.cells.size(); at += 2) {
        ASSERT_EQ(machine->text.cells[at], ' ');
        ASSERT_EQ(machine->text.cells[at + 1], 0x17);
    }
    EXPECT_EQ(machine->text.cursorColumn, 1);
    EXPECT_EQ(machine->text.cursorRow, 2);
    EXPECT_EQ(machine->text.cursorShape, pc::CursorShape::Normal);
    EXPECT_EQ(machine->text.attribute, 0x17);
    EXPECT_EQ(machine->vga.mode, pc::kModeText);
}

TEST_F(IntroFlowTest, RunsAgainFromAFreshStateInOneProcess) {
    host->SetClock({1, 2, 3, 4});
    adintro::RunIntroPasses(50);
    const std::uint64_t first = FrameHash(*machine);
    // Without this the second run would go on from the first one's stars and scroll position, and
    // the hashes would differ.
    SetUp();
    host->SetClock({1, 2, 3, 4});
    adintro::RunIntroPasses(50);
    EXPECT_EQ(FrameHash(*machine), first);
    // 50 rather than 100: the pass count starts over too.
    EXPECT_EQ(adintro::CompletedPasses(), 50);
}

// Golden frames (pixels and palette). They change with the logo, the font or the message;
// after such a change look at the actual images written here before taking the new hashes.
TEST_F(IntroFlowTest, FrameHashesAfterPasses) {
    struct Case {
        pc::DosTime clock;
        int passes;
        std::uint64_t hash;
    };
    // Zero passes hashes the start-up picture alone; 1021 passes are the scroller's first full
    // cycle, and 2500 reach into its third.
    constexpr Case kCases[] = {
        {{12, 34, 56, 78}, 0, 0x00254ff8778a6236ull},
        {{12, 34, 56, 78}, 1, 0x713a0231f6713b08ull},
        {{12, 34, 56, 78}, 300, 0x4f3c41348d572ea4ull},
        {{0, 0, 0, 0}, 1021, 0x7890d22909e5c29eull},
        {{23, 59, 59, 99}, 2500, 0x6ead2b4b66d40fa9ull},
    };
    for (const Case& c : kCases) {
        SetUp();
        host->SetClock(c.clock);
        // With no key waiting nothing may end the run early, so the result equals the request.
        EXPECT_EQ(adintro::RunIntroPasses(c.passes), c.passes);
        const std::uint64_t hash = FrameHash(*machine);
        if (hash == c.hash) continue;
        // Hours and pass count tell the images apart; a new case that repeats both would overwrite
        // an earlier image.
        const std::string name = "adintro_frame_" + std::to_string(c.clock.hours) + "_" +
                                 std::to_string(c.passes) + "_actual.png";
        std::string error;
        pc::WriteStillPng(*machine, name, error);
        // Does not stop the test, so one run reports the new hashes of all the cases that changed.
        ADD_FAILURE() << "frame after " << c.passes << " passes hashes to 0x" << std::hex << hash
                      << ", expected 0x" << c.hash << "; actual image in " << name;
    }
}

} // namespace
} // namespace adintro_test
