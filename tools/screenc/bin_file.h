// The exchange format for scene editors: an 80-column binary text file (.BIN), the screen's
// cells as they lie in video memory (character, attribute; 160 bytes a row), followed by an
// end-of-file byte (SUB, 0x1A) and a 128-byte SAUCE record that tells the editor what it is:
//
//   offset size  field
//        0    5  ID "SAUCE"
//        5    2  version "00"
//        7   35  title, blank-filled
//       42   20  author, blank-filled
//       62   20  group, blank-filled
//       82    8  date CCYYMMDD
//       90    4  file size: bytes before the SUB byte, little-endian
//       94    1  data type 5, binary text
//       95    1  file type: width in columns / 2 = 40
//       96    8  TInfo1-4: 0 for binary text
//      104    1  comment lines: 0
//      105    1  flags: bit 0 iCE colour off (attribute bit 7 blinks), bits 1-2 letter spacing
//                10 = 9-pixel cells, bits 3-4 aspect ratio 01 = stretched as on the display
//      106   22  font name "IBM VGA", NUL-filled
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen_file.h"

namespace screenc {

inline constexpr std::size_t kSauceBytes = 128;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr std::uint8_t kBinaryTextType = 5;
inline constexpr std::uint8_t kBinaryTextWidthCode = kColumns / 2;
inline constexpr std::uint8_t kSauceFlags = 0x0C; // iCE off, 9-pixel letters, display aspect
inline constexpr const char* kSauceFont = "IBM VGA";

struct Sauce {
    std::string title;
    std::string author;
    std::string group;
    std::string date;
    std::uint32_t fileSize = 0;
    std::uint8_t dataType = 0;
    std::uint8_t fileType = 0;
    std::uint8_t comments = 0;
    std::uint8_t flags = 0;
    std::string font;
};

std::array<std::uint8_t, kSauceBytes> MakeSauce(const Sauce& sauce);
// Reads the record at the end of a file; false when the file has none.
bool ReadSauce(const std::vector<std::uint8_t>& file, Sauce& sauce);

std::vector<std::uint8_t> ExportBin(const Screen& screen);

// Replaces the cells of screen (and its title, author, group and date when the file has a
// SAUCE record) by those of a .BIN; the row count comes from the file when screen has none,
// otherwise it must match. Attributes the legend lacks get new symbols.
void ImportBin(const std::vector<std::uint8_t>& file, Screen& screen);

std::vector<std::uint8_t> ReadBinaryFile(const std::string& path);
void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace screenc
