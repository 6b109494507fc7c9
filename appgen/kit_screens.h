// A kit's stored screens as files a scene editor reads and writes: pure functions over bytes.
//
// .BIN: the cells as they lie in video memory (character, attribute; 160 bytes a row, 80
// columns), then the end-of-file byte SUB (0x1A) and a 128-byte SAUCE record:
//   offset 0 "SAUCE", 5 "00", 7 title (35), 42 author (20), 62 group (20), 82 date (8),
//   90 size of the data before SUB (4, little-endian), 94 data type (5 binary text, 1 character),
//   95 file type (binary text: columns / 2; character: 1 ANSI), 96 TInfo1 (ANSI: columns),
//   104 comment lines (a "COMNT" block of 64-byte lines stands before the record), 105 flags
//   (bit 0: iCE colour), 106 font name (22).
// .ANS: text and escape sequences as a DOS console draws them, read on an 80-column canvas:
// printable bytes (and the PC glyphs 0x01-0x1F other than CR, LF, ESC and SUB) are cells, a
// write past column 79 wraps to the next row, CR and LF move the cursor, CSI A B C D H f s u J K
// move it or blank cells, SGR 0 1 5 7 30-37 40-47 set the attribute; SUB ends the drawing.
// A block's rows: a .BIN's whole rows, an .ANS's rows up to the last one drawn on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "platform/text_console.h"

namespace appgen {

inline constexpr int kMaxBlockRows = 22; // rows 22-24 hold no block
inline constexpr std::size_t kMaxBlockBytes =
    static_cast<std::size_t>(kMaxBlockRows) * pc::kTextRowBytes;
inline constexpr std::size_t kSauceBytes = 128;
inline constexpr std::uint8_t kSub = 0x1A;

struct BlockCells {
    std::array<std::uint8_t, kMaxBlockBytes> cells{};
    int rowCount = 0;
};

// What is wrong with a file and where: "byte 1234" or "row 3, column 17 (byte 600)".
struct FileProblem {
    std::string place;
    std::string what;
};

bool ReadBinScreen(std::span<const std::uint8_t> file, BlockCells& block, FileProblem& problem);
bool ReadAnsScreen(std::span<const std::uint8_t> file, BlockCells& block, FileProblem& problem);

// The cells, SUB and a SAUCE record naming the screen (binary text, 80 columns, iCE off).
std::vector<std::uint8_t> WriteBinScreen(const pc::ScreenBlock& block, std::string_view title);

} // namespace appgen
