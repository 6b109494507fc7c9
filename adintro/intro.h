// The advertisement intro: a star field flying towards the viewer behind the board's logo,
// and a one-line pixel scroller with the board's message along the bottom of the screen.
//
// Program-wide state, as the intro keeps it for its whole run: the star table and its
// rotation switches, the last key code, the glyph table and the scroll position. RunIntro
// resets all of it first, so one process can run the intro many times (tests, stills).
// Everything reaches the PC through platform/vga_bios.h and platform/text_console.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/keys.h"

namespace adintro {

// ---- Star field ----------------------------------------------------------------------------

struct Star {
    std::int16_t x = 0;       // after each update in -8192..8191
    std::int16_t y = 0;       // positive is down the screen
    std::int16_t z = 0;       // depth, after each update in 256..15756
    std::int16_t screenX = 0; // last projection (160 before the first update)
    std::int16_t screenY = 0; // last projection (100 before the first update)
};

inline constexpr int kStarCount = 700;

// Turns per frame in 1.15 fixed point; 640^2 + 32754^2 is a little under 32768^2.
inline constexpr std::int16_t sinX = 640, cosX = 32754;
inline constexpr std::int16_t sinY = 640, cosY = 32754;
inline constexpr std::int16_t sinZ = 640, cosZ = 32754;
inline constexpr std::int16_t speed = 256;

inline constexpr std::int16_t kNearLimit = 256;
inline constexpr std::int16_t kFarLimit = 15756;
inline constexpr std::int16_t kScreenCentreX = 160;
inline constexpr std::int16_t kScreenCentreY = 100;
inline constexpr std::int16_t kLastStarRow = 187;
inline constexpr std::uint8_t kFirstStarShade = 16; // darkest, the far stars
inline constexpr std::uint8_t kLastStarShade = 31;  // brightest, the near stars

// Star number i (1-700) is starTable[i - 1].
extern std::array<Star, kStarCount> starTable;
extern bool rotateX;
extern bool rotateY;
extern bool rotateZ;

void InitStar(int starNumber);
void UpdateStar(int starNumber);
void RespawnStar(int starNumber);
// Draws (colour 16-31) only over colour 0, erases (colour 0) only star shades 16-31, and
// writes nothing on rows 188-199. px and py must lie on the screen.
void PlotStarPixel(std::int16_t px, std::int16_t py, std::uint8_t colour);

// ---- Logo picture --------------------------------------------------------------------------

// CEL layout: 32-byte header (width at offset 2, height at 4, little-endian), 768-byte
// palette of 6-bit levels at offset 32, then width x height pixel bytes at offset 800.
inline constexpr int kCelTypeMarkOffset = 0;
inline constexpr int kCelWidthOffset = 2;
inline constexpr int kCelHeightOffset = 4;
inline constexpr int kCelDepthOffset = 10;
inline constexpr int kCelCompressionOffset = 11;
inline constexpr int kCelDataSizeOffset = 12; // 4 bytes: width x height
inline constexpr int kCelTypeMark = 0x9119;
inline constexpr int kCelBitsPerPixel = 8;
inline constexpr int kCelPaletteOffset = 32;
inline constexpr int kCelPixelOffset = 800;
inline constexpr int kLogoWidth = 320;
inline constexpr int kLogoHeight = 111;
inline constexpr int kLogoBytes = kCelPixelOffset + kLogoWidth * kLogoHeight; // 36,320
inline constexpr int kLogoColumn = 0;
inline constexpr int kLogoRow = 49;

using LogoBytes = std::array<std::uint8_t, kLogoBytes>;

// The built-in logo, and the one the start-up draws: the built-in one unless a board's own
// was put in its place (adintro/board_assets.h) before the intro starts.
extern const LogoBytes LogoPicture;
extern LogoBytes boardLogo;

// The little-endian 16-bit word at offset.
constexpr int ReadCelWord(std::span<const std::uint8_t> picture, int offset) {
    const auto at = static_cast<std::size_t>(offset);
    return picture[at] | (picture[at + 1] << 8);
}

// Loads all 256 palette entries from the picture, then writes every pixel with its top-left
// corner at (x, y). No clipping: x + width <= 320 and y + height <= 200.
void DrawPicture(std::span<const std::uint8_t> picture, int x, int y);

// ---- Message scroller ----------------------------------------------------------------------

inline constexpr int kGlyphBytes = 8;
inline constexpr int kBandFirstRow = 189; // glyph row r (1-8) is frame-buffer row 188 + r
inline constexpr int kBandRows = 8;
inline constexpr int kBandLastColumn = 319;

// 256 glyphs of 8 bytes, byte r-1 the glyph's row r, bit 7 the leftmost pixel.
using GlyphTable = std::array<std::uint8_t, 256 * kGlyphBytes>;

inline constexpr int kMaxMessageLength = 255;
inline constexpr std::uint8_t kFirstPrintable = 32; // the glyph table's codes with font data
inline constexpr std::uint8_t kLastPrintable = 126;

// Counted string: byte 0 the length, characters from index 1.
using CountedMessage = std::array<std::uint8_t, kMaxMessageLength + 1>;

// The built-in message, and the one that scrolls: the built-in one unless a board's own was
// put in its place before the intro starts.
extern const CountedMessage BuiltInMessage;
extern CountedMessage scrollMessage;
extern GlyphTable glyphTable;
// Position p >= 1 is pixel column (p - 1) mod 8 of character (p - 1) div 8 + 1; 0 and
// positions past 8 x the message length are empty columns.
extern std::int16_t scrollPosition;

void LoadGlyphTable();
void ScrollStep();
void ScrollBand();
void DrawScrollColumn(std::int16_t position);
void WrapScrollPosition();

// Puts the built-in logo and message back in place of a board's own. ResetIntroState leaves
// both as they are: they are the run's choice, not the intro's state.
void UseBuiltInAssets();

// ---- Intro flow ----------------------------------------------------------------------------

inline constexpr std::uint8_t kEscapeCode = pc::key::kEscape;

// The last key code read in the frame loop; 32 (a blank) until a key is read.
extern std::uint8_t keyCode;

// The handle in the credit line printed on exit.
inline constexpr char kAuthorHandle[] = "Quillfeather";

// The whole intro on the attached machine: start-up, frame loop until key code 27, back to
// text mode, credit line, EndProcess(0). Never returns.
[[noreturn]] void RunIntro();

// The exit's screen: back to text mode, the coloured credit line on the top row, the cursor
// at the start of the next. RunIntro ends the process after it; a host that keeps the
// screen on show (the web page) calls it itself.
void ShowCreditLine();

// Start-up and then passes of the frame loop until passLimit have run or key code 27 was
// read; returns the passes run and leaves the graphics screen as it stands (stills).
int RunIntroPasses(int passLimit);

// Frame loop passes completed since the last start-up.
int CompletedPasses();

// Pieces of the intro for tests and benchmarks: the start-up and one pass of the frame loop
// without its end test.
void ResetIntroState();
void StartUp();
void RunPass();

} // namespace adintro
