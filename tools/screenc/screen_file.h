// A stored text screen as an artist edits it: a .screen file holds a run of whole 80-column
// rows twice, once as the characters they show (UTF-8, code page 437 glyphs) and once as a
// colour layer of the same shape whose symbols a legend in the same file turns into attribute
// bytes. ParseScreen turns the text into cells; WriteScreen writes cells back as text in the
// canonical layout (header comment, keys, legend, both layers with column rulers).
//
//   # comment lines at the top are kept
//   block   baseScreen          C++ name of the block
//   rows    0-21                screen rows it is placed on (0-based, first-last)
//   title   General page        SAUCE title, author, group and date (CCYYMMDD) for export
//   author  Quillfeather
//   group   Tavik
//   date    19941220
//   colours                     one symbol per attribute: 'X'  F on B  what it is for
//   'g'  8 on 0  frames
//   end
//   characters                  one line per row: NN|<80 cells>|, NN the screen row
//   00|────...|
//   end
//   attributes                  the same rows in legend symbols
//   00|ggg...|
//   end
//
// Inside the layers, lines starting with '#' are comments (the rulers); elsewhere blank lines
// and '#' lines after the header are ignored.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace screenc {

inline constexpr int kColumns = 80;
inline constexpr int kCellBytes = 2;
inline constexpr int kRowBytes = kColumns * kCellBytes;
inline constexpr int kScreenRows = 25;

// SAUCE text field widths; the .screen keys may hold no more.
inline constexpr std::size_t kTitleLength = 35;
inline constexpr std::size_t kAuthorLength = 20;
inline constexpr std::size_t kGroupLength = 20;
inline constexpr std::size_t kDateLength = 8;

// Every failure of the tool: a message naming the file and line where there is one.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct LegendEntry {
    char symbol = ' ';
    std::uint8_t attribute = 0; // bits 3-0 foreground, bits 6-4 background, bit 7 never set
    std::string description;
};

struct Screen {
    std::vector<std::string> headerComment; // the '#' lines before the first key, verbatim
    std::string block;
    int firstRow = 0;
    int rowCount = 0;
    std::string title;
    std::string author;
    std::string group;
    std::string date;
    std::vector<LegendEntry> legend;
    std::vector<std::uint8_t> cells; // rowCount * 160 bytes: character, attribute per cell
};

Screen ParseScreen(std::string_view text, std::string_view fileName);
std::string WriteScreen(const Screen& screen);

// The symbol of an attribute in the legend, or 0 when the legend has none.
char SymbolOf(const Screen& screen, std::uint8_t attribute);

// Gives every attribute of the cells a legend symbol, adding entries where needed: first the
// house symbols (' ' blank on black, 'g' dark grey, 'W' title field...), then free ones.
void CompleteLegend(Screen& screen);

std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, std::string_view bytes);

} // namespace screenc
