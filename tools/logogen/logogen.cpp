// logogen: makes the intro's logo picture, adintro/assets/logo.cel, from the letter drawing in
// letters.h and the 8x8 font, with the shading computed here.
//
//   logogen OUTPUT.cel [--png PREVIEW.png [--scale N]]
//
// The picture is 320 x 111. Layers, back to front: drop shadows, outlines, letter faces with
// a chrome gradient and a bevel lit from the top left, the subtitle, the rule with the phone
// number, and a few glints. Colour 0 is left open so the stars show through; the picture uses
// colours 0, 11-15 and 32-81 only, and the palette's entries 16-31 are the intro's grey ramp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/still_png.h"
#include "platform/vga_bios.h"
#include "tools/logogen/cel_file.h"
#include "tools/logogen/letters.h"

namespace {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 111;
inline constexpr int kPixels = kWidth * kHeight;
// Goes only into the CEL header; the drawing code works in rows 0 to 110 of the picture itself.
inline constexpr std::uint16_t kStoredYOffset = 89;

inline constexpr std::string_view kBoardName = "STARHOLLOW";
inline constexpr std::string_view kSubtitle = "TAVIK WEST COAST HQ";
inline constexpr std::string_view kPhone = "(503)555-0187";

inline constexpr int kTitleTop = 5;
// Ten letters of 28 columns and nine gaps of 3 make 307 columns, so the title starts at column 6.
// icongen's crop holds fixed columns and rows that rest on this layout, so a change to the name,
// the gap, the cell size or kTitleTop calls for a new crop there.
inline constexpr int kLetterGap = 3;
inline constexpr int kLetterWidth = logogen::kLetterColumns * logogen::kCellWidth;
inline constexpr int kLetterHeight = logogen::kLetterRows * logogen::kCellHeight;
inline constexpr int kSubtitleTop = 72;
inline constexpr int kSubtitleScale = 2;
// Lies within the phone number's rows, 95 to 102, which is why DrawRule has to leave a gap.
inline constexpr int kRuleRow = 99;
inline constexpr int kPhoneTop = 95;

// Palette plan. 16-31 belong to the stars and the scroller.
inline constexpr std::uint8_t kGlintCore = 15;
inline constexpr std::uint8_t kGlintInner = 14;
inline constexpr std::uint8_t kGlintOuter = 12;
// The runs from here to kSubtitleHighlight lie back to back: 32 + 24 = 56, 56 + 4 = 60, and so on
// up to 81. A longer run overwrites the start of the next one unless the later numbers move as
// well.
inline constexpr std::uint8_t kFaceFirst = 32; // 24 shades, top of the letters to bottom
inline constexpr int kFaceShades = 24;
inline constexpr std::uint8_t kHighlightFirst = 56; // 4 shades, brightest first
inline constexpr std::uint8_t kShadowFirst = 60;    // 4 shades, darkest first
inline constexpr std::uint8_t kOutline = 64;
inline constexpr std::uint8_t kDropShadow = 65;
inline constexpr std::uint8_t kSubtitleFirst = 66; // 8 shades, top to bottom
inline constexpr std::uint8_t kRuleFirst = 74;     // 6 shades, centre to ends
inline constexpr int kRuleShades = 6;
inline constexpr std::uint8_t kPhoneColour = 80;
inline constexpr std::uint8_t kSubtitleHighlight = 81;

// Levels on the palette's 0 to 63 scale, kept as fractions so that blending does not round before
// SetEntry does.
struct Rgb {
    double red, green, blue;
};

using Palette = std::array<std::uint8_t, 768>;
using Mask = std::array<std::uint8_t, kPixels>;
using Picture = std::array<std::uint8_t, kPixels>;

inline constexpr std::uint8_t kGreyRamp[16][3] = {
    {9, 8, 7},    {11, 10, 10}, {14, 13, 12}, {16, 15, 15}, {19, 18, 17}, {21, 20, 20},
    {23, 23, 22}, {26, 25, 25}, {28, 28, 27}, {31, 30, 30}, {33, 33, 32}, {35, 35, 35},
    {38, 38, 37}, {40, 40, 40}, {43, 43, 42}, {45, 45, 45},
};

// The standard text colours, for the entries the picture does not use.
inline constexpr std::uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

void SetEntry(Palette& palette, int index, Rgb colour) {
    const auto level = [](double v) {
        // Rounds to the nearest level first and then clamps, so the stored byte stays within 6
        // bits even if a colour lies outside the scale.
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 63L));
    };
    const auto at = static_cast<std::size_t>(index) * 3;
    palette[at] = level(colour.red);
    palette[at + 1] = level(colour.green);
    palette[at + 2] = level(colour.blue);
}

// t = 0 gives a and t = 1 gives b; values between them move each channel in a straight line.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t};
}

// A run of count entries along the stops, evenly spaced.
void SetGradient(Palette& palette, int first, int count, const Rgb* stops, int stopCount) {
    for (int i = 0; i < count; ++i) {
        // The division by count - 1 makes the first entry the first stop and the last entry the
        // last stop. A run of one would divide by zero, so it takes the first stop.
        const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
        const double at = t * (stopCount - 1);
        // At the last entry, at equals stopCount - 1, and stop + 1 would point past the stops.
        // Holding stop one lower gives the same colour with a fraction of 1: for 12 entries over 4
        // stops, i = 11 gives at = 3, stop = 2 and fraction 1. There must be at least two stops.
        const int stop = std::min(static_cast<int>(at), stopCount - 2);
        SetEntry(palette, first + i, Mix(stops[stop], stops[stop + 1], at - stop));
    }
}

Palette BuildPalette() {
    Palette palette{};
    // Fills 0 to 15 first; the glint colours below then replace 11 to 15, so this loop has to stay
    // ahead of them. Entries above 81 are not set and remain black from the initialiser.
    for (int i = 0; i < 16; ++i) {
        SetEntry(
            palette, i,
            {double(kTextColours[i][0]), double(kTextColours[i][1]), double(kTextColours[i][2])});
    }
    SetEntry(palette, kGlintCore, {63, 63, 63});
    SetEntry(palette, kGlintInner, {52, 58, 63});
    SetEntry(palette, 13, {40, 48, 63});
    SetEntry(palette, kGlintOuter, {26, 34, 56});
    SetEntry(palette, 11, {16, 22, 44});
    for (int i = 0; i < 16; ++i) {
        SetEntry(palette, 16 + i,
                 {double(kGreyRamp[i][0]), double(kGreyRamp[i][1]), double(kGreyRamp[i][2])});
    }
    // Chrome: a sky from deep blue to near white above the horizon, then dark ground rising
    // through copper to pale gold.
    const Rgb sky[] = {{8, 12, 40}, {22, 36, 60}, {44, 54, 63}, {60, 62, 63}};
    const Rgb ground[] = {{22, 8, 26}, {44, 16, 22}, {62, 34, 16}, {63, 56, 34}};
    // Two separate runs of 12, entries 32-43 and 44-55, so the colour jumps at the horizon instead
    // of blending across it. ShadeTitle reaches entry 44 at row 32, halfway down the letters.
    SetGradient(palette, kFaceFirst, kFaceShades / 2, sky, 4);
    SetGradient(palette, kFaceFirst + kFaceShades / 2, kFaceShades / 2, ground, 4);
    const Rgb highlight[] = {{63, 63, 63}, {44, 52, 63}};
    const Rgb shadow[] = {{6, 4, 16}, {20, 14, 38}};
    SetGradient(palette, kHighlightFirst, 4, highlight, 2);
    SetGradient(palette, kShadowFirst, 4, shadow, 2);
    SetEntry(palette, kOutline, {3, 3, 10});
    SetEntry(palette, kDropShadow, {10, 5, 20});
    const Rgb subtitle[] = {{63, 60, 40}, {63, 44, 16}, {48, 20, 10}};
    SetGradient(palette, kSubtitleFirst, 8, subtitle, 3);
    const Rgb rule[] = {{40, 60, 63}, {6, 10, 24}};
    SetGradient(palette, kRuleFirst, kRuleShades, rule, 2);
    SetEntry(palette, kPhoneColour, {50, 60, 63});
    SetEntry(palette, kSubtitleHighlight, {63, 63, 52});
    return palette;
}

bool Inside(int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}
// Does not check its arguments: a column past the right end would land in the next row. Callers
// test Inside first or stay within fixed ranges.
std::size_t At(int x, int y) {
    return static_cast<std::size_t>(y * kWidth + x);
}
// Everything outside the picture counts as empty. The neighbourhood scans below can therefore run
// past the border, and a letter touching it would still get an edge there.
bool MaskAt(const Mask& mask, int x, int y) {
    return Inside(x, y) && mask[At(x, y)] != 0;
}

// Whether pixel (u, v) of a cell of the given kind is filled.
bool CellFilled(char kind, int u, int v) {
    // Tests the pixel's centre. In a 4 x 5 cell no centre falls exactly on a diagonal, so 'J' and
    // 'r' split the cell without overlap or hole, as do 'L' and '7'. For 'J', pixel (1, 3) gives
    // 0.375 + 0.7 = 1.075 and is filled, while (0, 3) gives 0.825 and is empty.
    const double fx = (u + 0.5) / logogen::kCellWidth;
    const double fy = (v + 0.5) / logogen::kCellHeight;
    switch (kind) {
    case '#':
        return true;
    case 'J':
        return fx + fy >= 1.0;
    case 'L':
        return fy >= fx;
    case '7':
        return fy <= fx;
    case 'r':
        return fx + fy <= 1.0;
    default:
        return false;
    }
}

// Null when the letter has no drawing; TitleMask tests for that before it draws.
const logogen::BigLetter* FindLetter(char name) {
    for (const auto& letter : logogen::kBigLetters) {
        if (letter.name == name) return &letter;
    }
    return nullptr;
}

// Only sets pixels and clears none, so letters can share one mask. Parts outside the picture are
// clipped.
void DrawBigLetter(Mask& mask, const logogen::BigLetter& letter, int left, int top) {
    for (int row = 0; row < logogen::kLetterRows; ++row) {
        for (int column = 0; column < logogen::kLetterColumns; ++column) {
            const char kind = letter.rows[row][static_cast<std::size_t>(column)];
            for (int v = 0; v < logogen::kCellHeight; ++v) {
                for (int u = 0; u < logogen::kCellWidth; ++u) {
                    if (!CellFilled(kind, u, v)) continue;
                    const int x = left + column * logogen::kCellWidth + u;
                    const int y = top + row * logogen::kCellHeight + v;
                    if (Inside(x, y)) mask[At(x, y)] = 1;
                }
            }
        }
    }
}

Mask TitleMask() {
    Mask mask{};
    const int count = static_cast<int>(kBoardName.size());
    const int width = count * kLetterWidth + (count - 1) * kLetterGap;
    int left = (kWidth - width) / 2;
    for (const char name : kBoardName) {
        if (const logogen::BigLetter* letter = FindLetter(name)) {
            DrawBigLetter(mask, *letter, left, kTitleTop);
        } else {
            // A letter without a drawing is reported and leaves a blank of full width, because
            // left still advances below. The following letters keep the places that LetterLeft
            // computes.
            std::fprintf(stderr, "logogen: no big letter %c\n", name);
        }
        left += kLetterWidth + kLetterGap;
    }
    return mask;
}

// Text in the 8x8 font, each pixel scale x scale, centred across the picture.
Mask TextMask(std::string_view text, int top, int scale) {
    Mask mask{};
    // The 19 characters of the subtitle at scale 2 take 304 columns and start at column 8; the 13
    // of the phone number at scale 1 take 104 and start at 108.
    const int width = static_cast<int>(text.size()) * 8 * scale;
    const int left = (kWidth - width) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Masking to 7 bits keeps the glyph number within 0 to 127, and going through unsigned
        // char avoids a negative index.
        const auto code = static_cast<std::size_t>(static_cast<unsigned char>(text[i]) & 0x7F);
        for (int row = 0; row < 8; ++row) {
            const std::uint8_t bits = pc::RomFont[code * 8 + static_cast<std::size_t>(row)];
            for (int column = 0; column < 8; ++column) {
                // The top bit of a font byte is the leftmost pixel.
                if ((bits & (0x80 >> column)) == 0) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = left + (static_cast<int>(i) * 8 + column) * scale + dx;
                        const int y = top + row * scale + dy;
                        if (Inside(x, y)) mask[At(x, y)] = 1;
                    }
                }
            }
        }
    }
    return mask;
}

// True for a pixel of the mask itself as well as for its eight neighbours, so callers wanting only
// the surroundings must rule out mask pixels first. Counting diagonals closes the outline at the
// corners.
bool NextToMask(const Mask& mask, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (MaskAt(mask, x + dx, y + dy)) return true;
        }
    }
    return false;
}

// Drop shadow offset down and right, then a one-pixel outline, both outside the mask.
void DrawShadowAndOutline(Picture& picture, const Mask& mask, int shadowOffset) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Mask pixels are left for the shading functions to colour. A picture that skipped
            // that step would show holes where the letters belong.
            if (MaskAt(mask, x, y)) continue;
            // Tested before the shadow, so the outline wins where both apply. The shadow is cast
            // by the letter together with its outline: the title ends at row 59, its outline at
            // 60, and with an offset of 3 its shadow at 63.
            if (NextToMask(mask, x, y)) {
                picture[At(x, y)] = kOutline;
            } else if (MaskAt(mask, x - shadowOffset, y - shadowOffset) ||
                       NextToMask(mask, x - shadowOffset, y - shadowOffset)) {
                picture[At(x, y)] = kDropShadow;
            }
        }
    }
}

// Distance (in pixels, 8-neighbourhood) from a mask pixel to the nearest pixel outside it,
// up to limit + 1.
int EdgeDistance(const Mask& mask, int x, int y, int limit) {
    // Tries growing squares, so the first d that meets an empty pixel is the distance. An edge
    // pixel gives 1, the next one inwards 2, and with limit 2 anything deeper gives 3. The start
    // pixel must be in the mask.
    for (int d = 1; d <= limit; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            for (int dx = -d; dx <= d; ++dx) {
                if (!MaskAt(mask, x + dx, y + dy)) return d;
            }
        }
    }
    return limit + 1;
}

// Which way the surface faces at a bevel pixel: +1 towards the light at the top left, -1
// away from it; the mask's local slope, taken over a 5x5 neighbourhood.
double Facing(const Mask& mask, int x, int y) {
    double gx = 0.0;
    double gy = 0.0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (!MaskAt(mask, x + dx, y + dy)) continue;
            // Adding up the offsets of the filled pixels gives a vector pointing into the letter.
            // On a top or left edge the mass lies below or to the right, so the sum is positive,
            // the sign for lit.
            gx += dx;
            gy += dy;
        }
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    // A balanced neighbourhood has no slope, for example deep inside a stroke. Zero leaves the
    // face colour in place and avoids dividing by zero.
    if (length < 1e-9) return 0.0;
    // The mask's mass lies inwards; the outward normal is its opposite.
    return (gx + gy) / (length * std::sqrt(2.0));
}

// Colours the mask pixels in two steps: a face shade from the height, then a bevel shade that
// replaces it within two pixels of an edge if the surface clearly faces towards or away from the
// light. Pixels outside the mask keep the outline and shadow already drawn.
void ShadeTitle(Picture& picture, const Mask& mask) {
    constexpr int kBevel = 2;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!MaskAt(mask, x, y)) continue;
            const double t =
                std::clamp(static_cast<double>(y - kTitleTop) / (kLetterHeight - 1), 0.0, 1.0);
            // The top row 5 gives t = 0 and entry 32. The bottom row 59 gives t = 1, which would
            // be shade 24, so the minimum holds it at 23, entry 55.
            std::uint8_t colour = static_cast<std::uint8_t>(
                kFaceFirst + std::min(kFaceShades - 1, static_cast<int>(t * kFaceShades)));
            const int distance = EdgeDistance(mask, x, y, kBevel);
            if (distance <= kBevel) {
                const double facing = Facing(mask, x, y);
                const int step = distance - 1; // 0 at the very edge
                // Straight top and left edges face at about 0.71 and start one shade below the
                // brightest: 57 at the rim, 58 behind it. A chamfer turned fully to the light
                // gives 1.0 and gets 56 and 57. Between -0.35 and 0.35, as on a top right chamfer,
                // the face colour stays.
                if (facing > 0.35) {
                    colour = static_cast<std::uint8_t>(kHighlightFirst +
                                                       std::min(3, step + (facing > 0.8 ? 0 : 1)));
                } else if (facing < -0.35) {
                    colour = static_cast<std::uint8_t>(kShadowFirst +
                                                       std::min(3, step + (facing < -0.8 ? 0 : 1)));
                }
            }
            picture[At(x, y)] = colour;
        }
    }
}

void ShadeSubtitle(Picture& picture, const Mask& mask) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!MaskAt(mask, x, y)) continue;
            // Undoes the font scaling to give the glyph row, one shade for each: row 72 gives 0
            // and row 87 gives (87 - 72) / 2 = 7.
            const int row = std::clamp((y - kSubtitleTop) / kSubtitleScale, 0, 7);
            // Lit where the pixel above or to the left is empty, the same top left light as on the
            // title but only one pixel deep.
            const bool litEdge = !MaskAt(mask, x, y - 1) || !MaskAt(mask, x - 1, y);
            picture[At(x, y)] =
                litEdge ? kSubtitleHighlight : static_cast<std::uint8_t>(kSubtitleFirst + row);
        }
    }
}

// A thin rule across the picture, bright in the middle and fading to the ends, broken where
// the phone number sits.
void DrawRule(Picture& picture, const Mask& phone) {
    constexpr int kRuleMargin = 8;
    constexpr int kGapMargin = 6;
    // The extremes start swapped so that the first phone pixel sets both. With an empty mask they
    // stay swapped, the gap test below is false for every column, and the rule runs unbroken.
    int phoneLeft = kWidth;
    int phoneRight = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!MaskAt(phone, x, y)) continue;
            phoneLeft = std::min(phoneLeft, x);
            phoneRight = std::max(phoneRight, x);
        }
    }
    const double half = kWidth / 2.0 - kRuleMargin;
    for (int x = kRuleMargin; x < kWidth - kRuleMargin; ++x) {
        if (x >= phoneLeft - kGapMargin && x <= phoneRight + kGapMargin) continue;
        // Distance from the centre as a share of the half length, 152. Column 159 gives almost 0
        // and shade 0; column 8 gives 151.5 / 152 and shade 5. The half pixel makes the left and
        // right sides match.
        const double t = std::abs(x + 0.5 - kWidth / 2.0) / half;
        const int shade = std::min(kRuleShades - 1, static_cast<int>(t * kRuleShades));
        picture[At(x, kRuleRow)] = static_cast<std::uint8_t>(kRuleFirst + shade);
    }
    // Measured from the actual glyph pixels, the gap leaves six clear columns on both sides. The
    // number is painted flat, without outline or shadow.
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (phone[i] != 0) picture[i] = kPhoneColour;
    }
}

// A four-pointed glint: white core, arms fading outwards.
void DrawGlint(Picture& picture, int cx, int cy, int arm) {
    // Runs along both arms at once. Thirds of the arm are compared by multiplying, which avoids
    // rounding: with arm 7, distances 1-2 take the inner colour, 3-4 colour 13 and 5-7 the outer
    // one. Whatever lay beneath is overwritten, including open background.
    for (int d = -arm; d <= arm; ++d) {
        const int reach = std::abs(d);
        const std::uint8_t colour = reach == 0             ? kGlintCore
                                    : reach * 3 <= arm     ? kGlintInner
                                    : reach * 3 <= 2 * arm ? std::uint8_t{13}
                                                           : kGlintOuter;
        if (Inside(cx + d, cy)) picture[At(cx + d, cy)] = colour;
        if (Inside(cx, cy + d)) picture[At(cx, cy + d)] = colour;
    }
    // The four diagonal neighbours fill the centre out to a 3 x 3 block. They need their own
    // clipping, since a centre near the border can push them outside.
    for (const int dx : {-1, 1}) {
        for (const int dy : {-1, 1}) {
            if (Inside(cx + dx, cy + dy)) picture[At(cx + dx, cy + dy)] = kGlintInner;
        }
    }
}

// Repeats the centring sum of TitleMask, so the two must change together or the glints drift off
// their letters. Index 4 gives 6 + 4 * 31 = 130.
int LetterLeft(int index) {
    const int count = static_cast<int>(kBoardName.size());
    const int width = count * kLetterWidth + (count - 1) * kLetterGap;
    return (kWidth - width) / 2 + index * (kLetterWidth + kLetterGap);
}

// Builds the three masks first and then paints from back to front; since later calls overwrite
// earlier pixels, the order of the calls is the order of the layers. Both shadow passes come
// before the shading, so no outline or shadow can cover a finished letter.
Picture BuildPicture() {
    Picture picture{};
    const Mask title = TitleMask();
    const Mask subtitle = TextMask(kSubtitle, kSubtitleTop, kSubtitleScale);
    const Mask phone = TextMask(kPhone, kPhoneTop, 1);
    DrawShadowAndOutline(picture, title, 3);
    DrawShadowAndOutline(picture, subtitle, 2);
    ShadeTitle(picture, title);
    ShadeSubtitle(picture, subtitle);
    DrawRule(picture, phone);
    // Glint positions are relative to the letters, so they follow a change of layout. This one is
    // centred at column 9, row 7, and its arms of 7 reach column 2 and row 0, exactly the corner
    // where icongen's crop begins.
    DrawGlint(picture, LetterLeft(0) + 3, kTitleTop + 2, 7);
    DrawGlint(picture, LetterLeft(4) + kLetterWidth - 3, kTitleTop + 30, 5);
    DrawGlint(picture, LetterLeft(8) + 2, kTitleTop + kLetterHeight - 3, 6);
    return picture;
}

// Puts header, palette and pixels together in one buffer of 36320 bytes and writes it in one call.
// The buffer is static to keep it off the stack, and every call fills it completely, so nothing is
// left over from an earlier one.
bool WriteCel(const std::string& path, const Palette& palette, const Picture& picture) {
    static std::array<std::uint8_t, logogen::kCelPixelOffset + kPixels> bytes{};
    logogen::CelHeader header;
    header.width = kWidth;
    header.height = kHeight;
    header.xOffset = 0;
    header.yOffset = kStoredYOffset;
    header.dataSize = kPixels;
    logogen::WriteCelHeader(header,
                            std::span<std::uint8_t, logogen::kCelHeaderBytes>(bytes.data(), 32));
    std::memcpy(bytes.data() + logogen::kCelHeaderBytes, palette.data(), palette.size());
    std::memcpy(bytes.data() + logogen::kCelPixelOffset, picture.data(), picture.size());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the expression, so the file is closed even after a short write. Its
    // result counts too, because buffered data may only fail to reach the disk at that point.
    return std::fclose(file) == 0 && written;
}

// The preview, each pixel scale x scale, for looking at the shading closely.
std::vector<std::uint8_t> Enlarge(const Picture& picture, int scale) {
    // main limits scale to 8, which makes at most 35520 * 64 = 2273280 pixels, well within int.
    std::vector<std::uint8_t> large(static_cast<std::size_t>(kPixels * scale * scale));
    for (int y = 0; y < kHeight * scale; ++y) {
        for (int x = 0; x < kWidth * scale; ++x) {
            // Integer division maps a block of scale x scale pixels back to one source pixel, so
            // the palette indexes are copied without blending.
            large[static_cast<std::size_t>(y * kWidth * scale + x)] =
                picture[At(x / scale, y / scale)];
        }
    }
    return large;
}

} // namespace

int main(int argc, char** argv) {
    std::string celPath;
    std::string pngPath;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--png" && i + 1 < argc) {
            pngPath = argv[++i];
        } else if (argument == "--scale" && i + 1 < argc) {
            scale = std::clamp(std::atoi(argv[++i]), 1, 8);
        } else if (celPath.empty() && !argument.starts_with("-")) {
            celPath = argument;
        } else {
            std::fprintf(stderr, "usage: logogen OUTPUT.cel [--png PREVIEW.png [--scale N]]\n");
            return 2;
        }
    }
    if (celPath.empty()) {
        std::fprintf(stderr, "usage: logogen OUTPUT.cel [--png PREVIEW.png [--scale N]]\n");
        return 2;
    }
    static const Palette palette = BuildPalette();
    static const Picture picture = BuildPicture();
    if (!WriteCel(celPath, palette, picture)) {
        std::fprintf(stderr, "logogen: cannot write %s\n", celPath.c_str());
        return 1;
    }
    if (!pngPath.empty()) {
        std::string error;
        const std::vector<std::uint8_t> preview = Enlarge(picture, scale);
        if (!pc::WriteIndexedPng(pngPath, kWidth * scale, kHeight * scale, preview, palette,
                                 error)) {
            std::fprintf(stderr, "logogen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
