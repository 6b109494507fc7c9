// The star field: 700 stars in 16-bit signed coordinates, moved towards the viewer, turned
// about the enabled axes, wrapped to 14 bits, projected with perspective and drawn as single
// pixels in the grey shades 16-31. Each star erases its own last pixel before it moves.
//
// Arithmetic is that of 16-bit registers: every stored value keeps its low 16 bits, turns use
// 32-bit products, shifts of signed values are arithmetic and division truncates towards zero.
#include <cstddef>

#include "adintro/intro.h"
#include "platform/vga_bios.h"

namespace adintro {

std::array<Star, kStarCount> starTable{};
bool rotateX = false;
bool rotateY = false;
bool rotateZ = false;

namespace {

inline constexpr std::uint16_t kCoordinateRange = 65535; // draws 0..65534, less 32767
inline constexpr int kCoordinateOffset = 32767;
inline constexpr std::uint16_t kInitialDepthRange = 16000;
inline constexpr std::uint16_t kNearBandRange = 256; // 256..511
inline constexpr std::int16_t kFarBandStart = 14500;
inline constexpr std::uint16_t kFarBandRange = 1256; // 14500..15755
inline constexpr int kFixedPointShift = 15;
inline constexpr int kDepthDivisorShift = 8;
inline constexpr int kShadeShift = 10;

constexpr std::int16_t Low16(std::int32_t value) {
    return static_cast<std::int16_t>(value);
}

Star& StarNumber(int starNumber) {
    return starTable[static_cast<std::size_t>(starNumber - 1)];
}

std::int16_t RandomCoordinate() {
    return Low16(static_cast<std::int32_t>(pc::RandomBelow(kCoordinateRange)) - kCoordinateOffset);
}

// (a * cosine + b * sine) >> 15 and (b * cosine - a * sine) >> 15, both from the old a and b.
void Turn(std::int16_t& a, std::int16_t& b, std::int16_t sine, std::int16_t cosine) {
    const std::int32_t oldA = a;
    const std::int32_t oldB = b;
    a = Low16((oldA * cosine + oldB * sine) >> kFixedPointShift);
    b = Low16((oldB * cosine - oldA * sine) >> kFixedPointShift);
}

// Shift left by 2 in 16 bits, then arithmetic shift right by 2: the value modulo 16384.
constexpr std::int16_t Wrap14(std::int16_t value) {
    const std::int16_t shifted = Low16(static_cast<std::uint16_t>(value) << 2);
    return Low16(shifted >> 2);
}

// 0 <= px <= 319 and 0 <= py <= 199, as two unsigned comparisons.
bool OnScreen(std::int16_t px, std::int16_t py) {
    return (static_cast<std::uint16_t>(px) < pc::kGraphicsWidth) &
           (static_cast<std::uint16_t>(py) < pc::kGraphicsHeight);
}

} // namespace

void InitStar(int starNumber) {
    Star& star = StarNumber(starNumber);
    star.x = RandomCoordinate();
    star.y = RandomCoordinate();
    star.z = Low16(pc::RandomBelow(kInitialDepthRange) + kNearLimit);
    star.screenX = kScreenCentreX;
    star.screenY = kScreenCentreY;
}

void RespawnStar(int starNumber) {
    Star& star = StarNumber(starNumber);
    star.x = RandomCoordinate();
    star.y = RandomCoordinate();
    if (star.z >= kNearLimit) {
        star.z = Low16(kNearLimit + pc::RandomBelow(kNearBandRange));
    } else {
        star.z = Low16(kFarBandStart + pc::RandomBelow(kFarBandRange));
    }
    star.screenX = kScreenCentreX;
    star.screenY = kScreenCentreY;
}

void PlotStarPixel(std::int16_t px, std::int16_t py, std::uint8_t colour) {
    std::uint8_t& pixel = pc::FrameBuffer()[static_cast<std::size_t>(py * pc::kGraphicsWidth + px)];
    if (colour != 0 && pixel != 0) return;
    if (colour == 0 && (pixel < kFirstStarShade || pixel > kLastStarShade)) return;
    if (py <= kLastStarRow) pixel = colour;
}

// Works on a copy of the record, stored back before RespawnStar and at the end: the copy
// lives in registers, where the frame-buffer writes (bytes, which may alias anything) cannot
// force it to be reloaded.
void UpdateStar(int starNumber) {
    Star& stored = StarNumber(starNumber);
    Star star = stored;
    if (OnScreen(star.screenX, star.screenY)) PlotStarPixel(star.screenX, star.screenY, 0);
    star.z = Low16(star.z - speed);
    if (rotateY) Turn(star.x, star.z, sinY, cosY);
    if (rotateX) Turn(star.y, star.z, sinX, cosX);
    if (rotateZ) Turn(star.x, star.y, sinZ, cosZ);
    if (star.z < kNearLimit || star.z > kFarLimit) {
        stored = star;
        RespawnStar(starNumber);
        star = stored;
    }
    star.x = Wrap14(star.x);
    star.y = Wrap14(star.y);
    const std::int16_t divisor = Low16(static_cast<std::uint16_t>(star.z) >> kDepthDivisorShift);
    star.screenX = Low16(star.x / divisor + kScreenCentreX);
    star.screenY = Low16(star.y / divisor + kScreenCentreY);
    stored = star;
    if (OnScreen(star.screenX, star.screenY)) {
        const auto shade = static_cast<std::uint8_t>(kLastStarShade - (star.z >> kShadeShift));
        PlotStarPixel(star.screenX, star.screenY, shade);
    }
}

} // namespace adintro
