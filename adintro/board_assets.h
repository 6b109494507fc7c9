// A board's own logo and message, read from files that come from strangers, and the export of
// the built-in ones for a board to start from.
//
// The readers take a file's bytes whole and either fill the fixed-size logo (a 320x111 CEL, as
// the start-up draws it) or counted message, or refuse with the place and the reason:
// "byte N: ..." ("byte N (character M): ..." in a message, "row Y, column X: ..." for a
// decoded picture's pixel). A refusal leaves the logo or the
// message as it was. The program reads both files before any host opens.
//
// The logo's palette rules: entries 0 and 16-31 are the program's own (0 the black open
// background the stars show in, 16-31 the star shades, the brightest last, also the scroller's
// rows); the logo's colours take the free entries 1-15 and 32-255, and its pixels never use a
// star shade, which a passing star would erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "adintro/intro.h"

namespace adintro {

inline constexpr std::size_t kMaxAssetFileBytes = std::size_t{1} << 20;
inline constexpr int kFreeLogoEntries = 15 + 224; // 1-15 and 32-255

// "row Y, column X" of a pixel counted row by row from the top left: where a picture's
// refusal is placed when no byte of the file holds the pixel.
std::string PixelPlace(std::size_t pixel);

// A picture of kLogoWidth columns and `height` rows as 8-bit red, green, blue and alpha; for an
// indexed picture also each pixel's palette index and the palette's 8-bit red, green and blue
// (both empty otherwise).
struct RgbaLogo {
    int height = 0;
    std::span<const std::uint8_t> rgba;
    std::span<const std::uint8_t> indexes;
    std::span<const std::uint8_t> palette;
};

// A CEL as the program reads it: 320 columns, 1-111 rows, 8 bits per pixel, uncompressed, a
// header that agrees with the file's size, and the palette rules kept.
bool ReadCelLogo(std::span<const std::uint8_t> bytes, LogoBytes& logo, std::string& error);

// An indexed, grey or RGB(A) PNG of 320 columns and 1-111 rows, its colours mapped by
// MapRgbaLogo.
bool ReadPngLogo(std::span<const std::uint8_t> bytes, LogoBytes& logo, std::string& error);

// A PNG by its signature, else a CEL.
bool ReadLogo(std::span<const std::uint8_t> bytes, LogoBytes& logo, std::string& error);

// Levels reduced to the DAC's 6 bits (v >> 2); black and less than half opaque pixels become
// colour 0. An indexed picture whose other pixels all have free indexes keeps them, with the
// free entries of its palette in the same entries (so a logo exported as PNG reads back as it
// was); otherwise each colour takes the next free entry (1-15, then
// 32-255) as it first appears, row by row. Rows past the picture's are colour 0.
bool MapRgbaLogo(const RgbaLogo& picture, LogoBytes& logo, std::string& error);

// At most 255 characters of codes 32-126, one line end (LF or CR LF) at the end dropped, a
// UTF-8 byte order mark at the start skipped; a UTF-8 character that stands for one of them
// (a no-break space, a curly quote, a dash, a full-width form) is taken as it.
bool ReadMessage(std::span<const std::uint8_t> bytes, CountedMessage& message, std::string& error);

// The files read whole (at most kMaxAssetFileBytes, regular files only: a FIFO is never
// waited on); the error then starts with the path.
bool LoadLogoFile(const char* path, LogoBytes& logo, std::string& error);
bool LoadMessageFile(const char* path, CountedMessage& message, std::string& error);

// Writes logo.cel, logo.png (indexed, the DAC levels spread to 8 bits) and message.txt (with a
// closing LF) into the folder, made when it is not there; a file already there is kept and
// nothing is written.
bool ExportAssets(const std::string& folder, std::string& error);

} // namespace adintro
