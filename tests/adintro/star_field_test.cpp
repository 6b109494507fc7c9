// The star field's 16-bit arithmetic against a model written with plain long integers
// (floor division for the shifts, remainders for the wraps), its respawn bands and draw
// order, and PlotStarPixel's three rules.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "intro_fixture.h"

namespace adintro_test {
namespace {

using adintro::Star;
using adintro::starTable;

// Keeps the low 16 bits and reads them as a signed number from -32768 to 32767, as a 16-bit
// register would: 40000 becomes 40000 - 65536 = -25536.
long Low16(long value) {
    const long bits = value & 0xFFFF;
    return bits >= 0x8000 ? bits - 0x10000 : bits;
}
// Rounds towards minus infinity, as an arithmetic right shift does, where C++ division alone
// rounds towards zero: -640000 / 32768 is first cut to -19 and then lowered to -20. The divisor
// must be positive.
long FloorDivide(long value, long divisor) {
    const long quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}
// Brings a value into -8192 to 8191 by whole multiples of 16384. The inner + 16384 is needed
// because % keeps the sign of a negative value. 8192 becomes -8192, and -8193 becomes 8191.
long Wrap14(long value) {
    const long modulo = ((value % 16384) + 16384) % 16384;
    return modulo >= 8192 ? modulo - 16384 : modulo;
}
// Rounds towards zero for either sign by dividing the magnitude. The projection uses this one and
// the turns use FloorDivide; swapping them would shift negative results by one.
long TruncDivide(long value, long divisor) {
    const long magnitude = std::labs(value) / divisor;
    return value < 0 ? -magnitude : magnitude;
}

// The fields are long, so a result can pass 16 bits and is cut only where the model calls Low16 or
// Wrap14.
struct Model {
    long x, y, z, screenX, screenY;
};

// Both results come from the old pair, so the copies must be taken before a is overwritten. With a
// = 0 and b = 1000, a becomes 640000 / 32768 = 19 and b becomes 999.
void ModelTurn(long& a, long& b) {
    const long oldA = a;
    const long oldB = b;
    a = Low16(FloorDivide(oldA * 32754 + oldB * 640, 32768));
    b = Low16(FloorDivide(oldB * 32754 - oldA * 640, 32768));
}

// One update; a star that leaves the depth limits is returned unprojected.
Model ModelUpdate(Model m, bool turnX, bool turnY, bool turnZ) {
    // The move comes before the turns, and each turn works on what the one before it left, so z
    // may change twice more before the limits are tested.
    m.z = Low16(m.z - 256);
    if (turnY) ModelTurn(m.x, m.z);
    if (turnX) ModelTurn(m.y, m.z);
    if (turnZ) ModelTurn(m.x, m.y);
    // Both limits are inclusive. Leaving here also keeps the divisor below at 1 or more, since z
    // is at least 256 from here on.
    if (m.z < 256 || m.z > 15756) return m; // the caller skips respawned stars
    m.x = Wrap14(m.x);
    m.y = Wrap14(m.y);
    // The divisor runs from 1 to 61. The stored x and y are the wrapped ones, and the projection
    // uses those, not the values straight from the turns.
    const long d = m.z / 256;
    m.screenX = Low16(TruncDivide(m.x, d) + 160);
    m.screenY = Low16(TruncDivide(m.y, d) + 100);
    return m;
}

// Sets all three globals on each call, so no switch is left over from an earlier case.
void SetSwitches(bool x, bool y, bool z) {
    adintro::rotateX = x;
    adintro::rotateY = y;
    adintro::rotateZ = z;
}

// The last screen position is the centre, so the next update tries to erase pixel (160, 100)
// unless a test overwrites it. The casts expect values that fit 16 bits.
Star MakeStar(int x, int y, int z) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
            static_cast<std::int16_t>(z), 160, 100};
}

// The product is formed in 64 bits and stays below 2^60, so nothing is lost before the remainder
// is taken.
std::uint32_t NextSeed(std::uint32_t seed) {
    return static_cast<std::uint32_t>((std::uint64_t{seed} * 134775813ull + 1ull) % 4294967296ull);
}
// Steps the caller's seed first and then scales it to 0 to n - 1, so the order of calls decides
// which number each gets. A stepped seed of 0x80000000 with n = 16000 gives 8000.
long Draw(std::uint32_t& seed, long n) {
    seed = NextSeed(seed);
    return static_cast<long>(static_cast<unsigned __int128>(seed) *
                             static_cast<unsigned __int128>(n) /
                             (static_cast<unsigned __int128>(1) << 32));
}

class StarFieldTest : public IntroTest {};

TEST_F(StarFieldTest, WorkedExampleTurnsShiftsAndDividesAsSixteenBitCode) {
    // z 5000 - 256 = 4744, d = 18. Turn about Z: x = 32754000 >> 15 = 999,
    // y = -640000 >> 15 = -20 (towards minus infinity); -20 / 18 = -1 (towards zero).
    SetSwitches(false, false, true);
    starTable[0] = MakeStar(1000, 0, 5000);
    // Star numbers start at 1: UpdateStar(1) works on starTable[0].
    adintro::UpdateStar(1);
    const Star& star = starTable[0];
    EXPECT_EQ(star.x, 999);
    EXPECT_EQ(star.y, -20);
    EXPECT_EQ(star.z, 4744);
    // 999 / 18 = 55 gives column 160 + 55 = 215, and row 100 - 1 = 99.
    EXPECT_EQ(star.screenX, 215);
    EXPECT_EQ(star.screenY, 99);
    EXPECT_EQ(Pixel(215, 99), 31 - 4); // 4744 >> 10 = 4
}

TEST_F(StarFieldTest, UpdatesMatchTheModelForEverySwitchSetting) {
    struct Case {
        int x, y, z;
    };
    // Full-range values as InitStar makes them, negatives, results that leave 16 bits, and
    // values on the 14-bit wrap's edges.
    constexpr Case kCases[] = {
        {1000, 0, 5000},        {-1000, 0, 5000},     {32767, 32767, 8000}, {-32767, -32767, 8000},
        {30000, 30000, 8000},   {8191, -8192, 600},   {8192, 8191, 600},    {-8193, 16383, 12000},
        {12345, -23456, 15000}, {1, -1, 15756 + 256}, {-5, 7, 512},         {20000, -300, 3000},
    };
    // The three low bits of mask are the switches, so 0 to 7 covers each combination once.
    for (int mask = 0; mask < 8; ++mask) {
        const bool turnX = (mask & 1) != 0, turnY = (mask & 2) != 0, turnZ = (mask & 4) != 0;
        for (const Case& c : kCases) {
            SetSwitches(turnX, turnY, turnZ);
            starTable[0] = MakeStar(c.x, c.y, c.z);
            const std::uint32_t seedBefore = machine->randomSeed;
            adintro::UpdateStar(1);
            const Model expected = ModelUpdate({c.x, c.y, c.z, 160, 100}, turnX, turnY, turnZ);
            // The model has no random numbers, so it cannot predict a respawned star. The case
            // with z 512 gets here: its z becomes 256, and a turn about Y or X lowers that to 255.
            if (expected.z < 256 || expected.z > 15756) continue; // respawned, tested below
            const Star& star = starTable[0];
            SCOPED_TRACE(testing::Message()
                         << "x " << c.x << " y " << c.y << " z " << c.z << " switches " << mask);
            // With only the Z switch on, x = y = 32767 gives 33392, which 16 bits turn into -32144
            // and the 14-bit wrap into 624. Without the 16-bit cut the result would be the same
            // here, but z has no such second wrap.
            EXPECT_EQ(star.x, expected.x);
            EXPECT_EQ(star.y, expected.y);
            EXPECT_EQ(star.z, expected.z);
            EXPECT_EQ(star.screenX, expected.screenX);
            EXPECT_EQ(star.screenY, expected.screenY);
            EXPECT_GE(star.x, -8192);
            EXPECT_LE(star.x, 8191);
            EXPECT_EQ(machine->randomSeed, seedBefore) << "no respawn, no random draw";
        }
    }
}

TEST_F(StarFieldTest, TurnsRunInTheOrderYThenXThenZ) {
    SetSwitches(true, true, true);
    starTable[0] = MakeStar(20000, -15000, 9000);
    adintro::UpdateStar(1);
    const Model yxz = ModelUpdate({20000, -15000, 9000, 160, 100}, true, true, true);
    EXPECT_EQ(starTable[0].x, yxz.x);
    EXPECT_EQ(starTable[0].y, yxz.y);
    EXPECT_EQ(starTable[0].z, yxz.z);
    // The same input turned Z first differs, so the order is really observed.
    long x = 20000, y = -15000, z = 9000 - 256;
    // Turning Z, X, then Y gives x = 19866, wrapped to 3482; Y, X, Z gives 19863, wrapped to 3479.
    // The input must keep such a gap for the last check to prove anything.
    ModelTurn(x, y);
    ModelTurn(y, z);
    ModelTurn(x, z);
    EXPECT_NE(Wrap14(x), yxz.x);
}

TEST_F(StarFieldTest, InitStarDrawsXYThenZAndCentresTheProjection) {
    machine->randomSeed = 0xDEADBEEF;
    std::uint32_t seed = 0xDEADBEEF;
    // The local seed starts at the same value as the machine's and is stepped by the same draws,
    // so one draw too many, too few or out of order shows up below.
    adintro::InitStar(700);
    // The draw gives 0 to 65534, so x and y lie between -32767 and 32767. For z the range is 256
    // to 16255, which reaches beyond the far limit of 15756.
    const long x = Draw(seed, 65535) - 32767;
    const long y = Draw(seed, 65535) - 32767;
    const long z = Draw(seed, 16000) + 256;
    const Star& star = starTable[699];
    EXPECT_EQ(star.x, x);
    EXPECT_EQ(star.y, y);
    EXPECT_EQ(star.z, z);
    EXPECT_EQ(star.screenX, 160);
    EXPECT_EQ(star.screenY, 100);
    EXPECT_EQ(machine->randomSeed, seed);
    // InitStar fills the record only; drawing is left to a later update.
    for (const std::uint8_t pixel : machine->vga.frameBuffer) ASSERT_EQ(pixel, 0);
}

TEST_F(StarFieldTest, RespawnBandsFollowTheLimitThatWasCrossed) {
    struct Case {
        int z;          // before the move
        // Zero can serve as the mark because the real bands start at 256 and 14500.
        long bandStart; // 0: no respawn
        long bandRange;
    };
    constexpr Case kCases[] = {
        {16100, 256, 256}, // beyond the far limit after the move: near band
        {15756 + 257, 256, 256},
        {15756 + 256, 0, 0}, // exactly the far limit stays
        {512, 0, 0},         // exactly the near limit stays
        {511, 14500, 1256},  // under the near limit: far band
        {300, 14500, 1256},
    };
    // One switch is on so that a turn wrongly applied to a respawned star would show in x and y.
    // It is the Z switch because that turn leaves z alone, and the cases depend on the exact z.
    SetSwitches(false, false, true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "z " << c.z);
        machine->randomSeed = 424242;
        std::uint32_t seed = 424242;
        starTable[0] = MakeStar(100, 200, c.z);
        adintro::UpdateStar(1);
        const Star& star = starTable[0];
        if (c.bandStart == 0) {
            // An unchanged seed shows that no random number was drawn, which a check of z alone
            // could not.
            EXPECT_EQ(machine->randomSeed, 424242u);
            EXPECT_EQ(star.z, c.z - 256);
            continue;
        }
        const long x = Draw(seed, 65535) - 32767;
        const long y = Draw(seed, 65535) - 32767;
        // The near band gives 256 to 511 and the far band 14500 to 15755, both within the limits.
        // The draws must follow the order x, y, z, as in InitStar.
        const long z = c.bandStart + Draw(seed, c.bandRange);
        EXPECT_EQ(machine->randomSeed, seed);
        EXPECT_EQ(star.z, z);
        EXPECT_GE(star.z, c.bandStart);
        EXPECT_LT(star.z, c.bandStart + c.bandRange);
        // The new x and y are wrapped and projected in the same update, with no turn.
        EXPECT_EQ(star.x, Wrap14(x));
        EXPECT_EQ(star.y, Wrap14(y));
        EXPECT_EQ(star.screenX, TruncDivide(Wrap14(x), z / 256) + 160);
        EXPECT_EQ(star.screenY, TruncDivide(Wrap14(y), z / 256) + 100);
    }
}

// The shade is 31 - (z >> 10): 1023 still gives 31, 1024 gives 30, and the far limit 15756 gives
// 31 - 15 = 16, the darkest one used.
TEST_F(StarFieldTest, ShadeFallsOneStepPerKilounitOfDepth) {
    struct Case {
        int depth; // after the move
        int shade;
    };
    constexpr Case kCases[] = {{256, 31},  {1023, 31},  {1024, 30},  {2047, 30},
                               {8192, 23}, {15359, 17}, {15360, 16}, {15756, 16}};
    SetSwitches(false, false, true);
    for (const Case& c : kCases) {
        // A star is drawn only on black, so the pixel from the previous case must be cleared or it
        // would hide the new shade.
        Pixel(160, 100) = 0;
        // The extra 256 is used up by the move. With x and y at 0 the turn changes nothing and the
        // star lands on the centre.
        starTable[0] = MakeStar(0, 0, c.depth + 256);
        starTable[0].screenX = -1; // nothing to erase
        adintro::UpdateStar(1);
        EXPECT_EQ(Pixel(160, 100), c.shade) << "depth " << c.depth;
    }
}

TEST_F(StarFieldTest, ErasesOnlyItsShadeAndSkipsOffScreenPositions) {
    SetSwitches(false, false, false);
    struct Case {
        int screenX, screenY;
        std::uint8_t before, after;
    };
    constexpr Case kCases[] = {
        {10, 10, 20, 0},  {10, 10, 16, 0},   {10, 10, 31, 0},  {10, 10, 40, 40},
        {10, 10, 15, 15}, {319, 187, 25, 0}, {5, 190, 20, 20}, // rows 188-199 untouched
    };
    for (const Case& c : kCases) {
        Pixel(c.screenX, c.screenY) = c.before;
        // This star projects to (160, 100), away from the tested positions, so a change there can
        // come only from the erase.
        starTable[0] = MakeStar(0, 0, 8000);
        starTable[0].screenX = static_cast<std::int16_t>(c.screenX);
        starTable[0].screenY = static_cast<std::int16_t>(c.screenY);
        adintro::UpdateStar(1);
        EXPECT_EQ(Pixel(c.screenX, c.screenY), c.after)
            << c.screenX << "," << c.screenY << " held " << int(c.before);
    }
    // Off-screen last positions are not erased (and must not touch memory).
    for (const auto& [sx, sy] :
         std::array<std::array<int, 2>, 4>{{{-1, 5}, {320, 5}, {5, -1}, {5, 200}}}) {
        starTable[0] = MakeStar(0, 0, 8000);
        starTable[0].screenX = static_cast<std::int16_t>(sx);
        starTable[0].screenY = static_cast<std::int16_t>(sy);
        adintro::UpdateStar(1);
        // A skipped erase must not end the update: the star is still projected to the centre.
        EXPECT_EQ(starTable[0].screenX, 160);
    }
}

TEST_F(StarFieldTest, ProjectionOntoTheBandRowsIsStoredButNotDrawn) {
    SetSwitches(false, false, false);
    starTable[0] = MakeStar(0, 900, 2560 + 256); // d = 10, screenY = 190
    adintro::UpdateStar(1);
    EXPECT_EQ(starTable[0].screenY, 190);
    // The stored row 190 becomes the position the next update tries to erase, and the row rule
    // blocks that too.
    EXPECT_EQ(Pixel(160, 190), 0);
    starTable[0] = MakeStar(0, 870, 2560 + 256); // screenY = 187, the last star row
    adintro::UpdateStar(1);
    EXPECT_EQ(Pixel(160, 187), 31 - 2);
}

TEST_F(StarFieldTest, TwoStarsOnOnePixelDrawOnceAndEitherEraseClearsIt) {
    SetSwitches(false, false, false);
    starTable[0] = MakeStar(300, 300, 3000);
    starTable[1] = MakeStar(300, 300, 3000);
    // With no last position on screen, neither first update erases, so the pixel tests only the
    // two draws.
    starTable[0].screenX = starTable[1].screenX = -1;
    adintro::UpdateStar(1);
    adintro::UpdateStar(2);
    const int sx = starTable[0].screenX, sy = starTable[0].screenY;
    EXPECT_EQ(starTable[1].screenX, sx);
    EXPECT_EQ(Pixel(sx, sy), 31 - 2);
    // Both stars were at (190, 130) with z 2744. The second now moves on to (193, 133) and clears
    // the old pixel, although the first star's record still points to it.
    adintro::UpdateStar(2);
    EXPECT_EQ(Pixel(sx, sy), 0);
}

// Colour 0 means erase and works only on shades 16 to 31; another colour is a draw and works only
// on 0. The row limit is tested before either.
TEST_F(StarFieldTest, PlotStarPixelRules) {
    struct Case {
        std::uint8_t before, colour;
        int row;
        std::uint8_t after;
    };
    constexpr Case kCases[] = {
        {0, 20, 100, 20}, {0, 16, 100, 16},  {0, 31, 0, 31},    // draw on black
        {5, 20, 100, 5},  {40, 31, 100, 40}, {20, 25, 100, 20}, // never over colour or a star
        {20, 0, 100, 0},  {16, 0, 100, 0},   {31, 0, 100, 0},   // erase a shade
        {15, 0, 100, 15}, {32, 0, 100, 32},  {0, 0, 100, 0},    // erase nothing else
        {0, 20, 187, 20}, {0, 20, 188, 0},   {0, 20, 199, 0},   // rows 188-199 never written
        {20, 0, 188, 20}, {23, 0, 196, 23},
    };
    for (const Case& c : kCases) {
        // The cases share column 7, so the pixel is set afresh each time, also in the rows that
        // PlotStarPixel refuses.
        Pixel(7, c.row) = c.before;
        adintro::PlotStarPixel(7, static_cast<std::int16_t>(c.row), c.colour);
        EXPECT_EQ(Pixel(7, c.row), c.after)
            << "pixel " << int(c.before) << " colour " << int(c.colour) << " row " << c.row;
    }
}

} // namespace
} // namespace adintro_test
