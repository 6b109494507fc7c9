// The VGA and BIOS services: the random generator against an independent computation, the
// clock seed formula, the overlap-safe move, palette writes and the two video modes.
#include <array>
#include <cstdint>
#include <numeric>

#include "platform/text_console.h"
#include "tests/adintro/intro_fixture.h"

namespace adintro_test {
namespace {

// Calls the free functions of the text console and then reads the result straight out of the
// machine state. Those functions take no machine argument, so they act on the machine the fixture
// supplies, and the tests look at the same object through the machine and host members. Expected
// values are either worked out in the test by another route or written as constants. The font test
// at the end reads only a constant table and so does without the fixture.
class VgaBiosTest : public IntroTest {};

TEST_F(VgaBiosTest, SeedFromClockPacksTheDosTime) {
    // For 12:34:56.78 the high half is 56 * 256 + 78 = 14414 and the low half 12 * 256 + 34 =
    // 3106, so the seed is 14414 * 65536 + 3106 = 944639010.
    struct Case {
        pc::DosTime time;
        std::uint32_t seed;
    };
    // (seconds * 256 + hundredths) * 65536 + hours * 256 + minutes
    constexpr Case kCases[] = {
        {{12, 34, 56, 78}, 944639010u},  {{0, 0, 0, 0}, 0u},
        {{23, 59, 59, 99}, 0x3B63173Bu}, // 59 and 99, then 23 and 59
        {{1, 2, 0, 0}, 0x0102u},         {{0, 0, 1, 0}, 0x01000000u},
    };
    for (const Case& c : kCases) {
        host->SetClock(c.time);
        pc::SeedFromClock();
        EXPECT_EQ(machine->randomSeed, c.seed);
    }
}

// 64-bit modular arithmetic and a division instead of the 32-bit wrap and the shift.
TEST_F(VgaBiosTest, RandomBelowFollowsTheLinearCongruentialSequence) {
    // The bounds cover the edges of the 16-bit range: 0 and 1 can only give 0, and 40000 and 65535
    // would turn negative if the bound were taken as signed.
    constexpr std::uint16_t kBounds[] = {65535, 16000, 256, 1256, 1, 0, 2, 40000};
    std::uint64_t seed = 944639010u;
    machine->randomSeed = 944639010u;
    for (int i = 0; i < 2000; ++i) {
        const std::uint16_t n = kBounds[i % 8];
        // The seed stays below 2^32 and the factor below 2^28, so the product fits in 64 bits and
        // the modulo sees the exact value.
        seed = (seed * 134775813u + 1u) % 4294967296u;
        // The product is below 2^48, which long double holds exactly; the cast then drops the
        // fraction, as a right shift by 32 bits would.
        const std::uint64_t expected =
            static_cast<std::uint64_t>(static_cast<long double>(seed) * n / 4294967296.0L);
        const std::uint16_t got = pc::RandomBelow(n);
        ASSERT_EQ(got, expected) << "draw " << i << " of bound " << n;
        // The seed has to advance once per draw for every bound, 0 included, or all later draws
        // would differ.
        ASSERT_EQ(machine->randomSeed, seed);
        if (n != 0) {
            ASSERT_LT(got, n);
        }
    }
}

// The second draw scales 134775814 by 65535 / 2^32, about 2056.48, and the fraction is dropped.
TEST_F(VgaBiosTest, RandomBelowKnownValuesFromSeedZero) {
    machine->randomSeed = 0;
    EXPECT_EQ(pc::RandomBelow(65535), 0); // seed 1
    EXPECT_EQ(machine->randomSeed, 1u);
    EXPECT_EQ(pc::RandomBelow(65535), 2056); // seed 134775814
    EXPECT_EQ(machine->randomSeed, 134775814u);
}

TEST_F(VgaBiosTest, MoveBytesCopiesOverlapsInBothDirections) {
    struct Case {
        int target, source, count;
    };
    // In order: overlap with the target below the source, overlap with it above, two halves that
    // only touch, an overlap of 8 bytes, a move onto itself, and a count of zero. For {1, 0, 15} a
    // plain ascending copy would smear the first byte over the whole array.
    constexpr Case kCases[] = {{0, 1, 15}, {1, 0, 15}, {0, 8, 8}, {4, 0, 12}, {3, 3, 5}, {2, 9, 0}};
    for (const Case& c : kCases) {
        std::array<std::uint8_t, 16> bytes{};
        std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
        std::array<std::uint8_t, 16> expected = bytes;
        const std::array<std::uint8_t, 16> original = bytes;
        // Reading from the untouched copy keeps the expected result free of any overlap effect.
        // Comparing all 16 bytes afterwards also catches a write outside the target range.
        for (int i = 0; i < c.count; ++i)
            expected[static_cast<std::size_t>(c.target + i)] =
                original[static_cast<std::size_t>(c.source + i)];
        pc::MoveBytes(bytes.data() + c.target, bytes.data() + c.source,
                      static_cast<std::size_t>(c.count));
        EXPECT_EQ(bytes, expected) << c.target << " <- " << c.source << " x" << c.count;
    }
}

// The DAC array holds three bytes per entry, red, green and blue, so entry 16 starts at 48 and
// entry 255 at 765. A level of 73 keeps only its low six bits, 9.
TEST_F(VgaBiosTest, PaletteEntriesGoToTheDacAsSixBitLevels) {
    pc::SetPaletteEntry(0, 1, 2, 3);
    pc::SetPaletteEntry(255, 63, 62, 61);
    pc::SetPaletteEntry(16, 64 + 9, 8, 7); // the DAC keeps 6 bits
    EXPECT_EQ(machine->vga.dac[0], 1);
    EXPECT_EQ(machine->vga.dac[2], 3);
    EXPECT_EQ(machine->vga.dac[765], 63);
    EXPECT_EQ(machine->vga.dac[767], 61);
    EXPECT_EQ(machine->vga.dac[48], 9);
}

TEST_F(VgaBiosTest, GraphicsModeClearsTheFrameBufferAndTextModeBlanksTheScreen) {
    // Non-zero pixels beforehand, so that the zeros found later prove the mode switch cleared
    // them.
    machine->vga.frameBuffer.fill(0x55);
    machine->text.startAttribute = 0x1E;
    pc::WriteText("junk");
    pc::SetVideoMode(pc::kModeGraphics);
    EXPECT_EQ(machine->vga.mode, pc::kModeGraphics);
    for (const std::uint8_t pixel : machine->vga.frameBuffer) ASSERT_EQ(pixel, 0);
    EXPECT_EQ(pc::FrameBuffer().data(), machine->vga.frameBuffer.data());
    EXPECT_EQ(pc::FrameBuffer().size(), 64000u);

    // Changes the current attribute, so the checks below show that text mode goes back to
    // startAttribute instead of keeping the last colour.
    pc::SetTextColour(4);
    pc::SetVideoMode(pc::kModeText);
    EXPECT_EQ(machine->vga.mode, pc::kModeText);
    // Cells are stored as character and attribute pairs, hence the step of two.
    for (std::size_t i = 0; i < machine->text.cells.size(); i += 2) {
        ASSERT_EQ(machine->text.cells[i], ' ');
        ASSERT_EQ(machine->text.cells[i + 1], 0x1E);
    }
    EXPECT_EQ(machine->text.cursorColumn, 1);
    EXPECT_EQ(machine->text.cursorRow, 1);
    EXPECT_EQ(machine->text.cursorShape, pc::CursorShape::Normal);
    EXPECT_EQ(machine->text.attribute, 0x1E);
}

TEST_F(VgaBiosTest, RetraceAndBreakCheckGoThroughTheMachine) {
    pc::WaitForRetrace();
    pc::WaitForRetrace();
    EXPECT_EQ(machine->vga.retraceCount, 2u);
    pc::SetBreakCheck(false);
    EXPECT_FALSE(machine->breakCheck);
}

// attribute byte: bit 7 blink (never set), bits 6-4 background, bits 3-0 foreground
TEST(AttributeTest, SplitAndMadeByTheirBits) {
    struct Case {
        std::uint8_t attribute;
        int foreground;
        int background;
    };
    constexpr Case kCases[] = {
        {0x07, 7, 0}, {0x1E, 14, 1}, {0x70, 0, 7}, {0x4F, 15, 4}, {0x00, 0, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(pc::AttributeForeground(c.attribute), c.foreground) << int(c.attribute);
        EXPECT_EQ(pc::AttributeBackground(c.attribute), c.background) << int(c.attribute);
        EXPECT_EQ(pc::MakeAttribute(c.foreground, c.background), c.attribute);
    }
    // the blink bit is never read, and never made from a background out of range
    EXPECT_EQ(pc::AttributeForeground(0xF1), 1);
    EXPECT_EQ(pc::AttributeBackground(0xF1), 7);
    EXPECT_EQ(pc::MakeAttribute(19, 9), 0x13);
    EXPECT_EQ(pc::MakeAttribute(15, 15), 0x7F);
}

TEST_F(VgaBiosTest, TextColourAndBackgroundEachSetTheirHalfOfTheAttribute) {
    machine->text.attribute = 0x1E;
    pc::SetTextColour(4);
    EXPECT_EQ(machine->text.attribute, 0x14);
    pc::SetTextBackground(6);
    EXPECT_EQ(machine->text.attribute, 0x64);
    pc::SetTextColour(16 + 9); // cut to its four bits
    EXPECT_EQ(machine->text.attribute, 0x69);
    pc::SetTextBackground(8 + 2); // cut to three: bit 7 stays clear
    EXPECT_EQ(machine->text.attribute, 0x29);
}

TEST(RomFontTest, PrintableGlyphsAreDrawnAndFitTheirCell) {
    // Every printable character but the blank has pixels; letters and digits keep the
    // rightmost column clear so that scrolled text has a gap between characters.
    for (int code = 33; code <= 126; ++code) {
        int set = 0;
        int rightColumn = 0;
        for (int row = 0; row < 8; ++row) {
            // A glyph is eight bytes, top row first, with bit 0 as the rightmost column; 'A' (65)
            // starts at byte 520.
            const std::uint8_t bits = pc::RomFont[static_cast<std::size_t>(code * 8 + row)];
            set += __builtin_popcount(bits);
            rightColumn |= bits & 1;
        }
        EXPECT_GT(set, 3) << "code " << code;
        const bool alnum = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                           (code >= 'a' && code <= 'z');
        if (alnum) {
            EXPECT_EQ(rightColumn, 0) << "code " << code;
        }
    }
    for (std::size_t row = 0; row < 8; ++row) EXPECT_EQ(pc::RomFont[32 * 8 + row], 0);
    // 'A': the apex at the top, the cross bar in row 4.
    EXPECT_EQ(pc::RomFont['A' * 8 + 0], 0x30);
    // 0x30 is 00110000, two pixels in the middle; 0xFC is 11111100, a bar that leaves the two
    // right columns clear.
    EXPECT_EQ(pc::RomFont['A' * 8 + 4], 0xFC);
}

} // namespace
} // namespace adintro_test
