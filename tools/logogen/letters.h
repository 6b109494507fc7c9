// The big letters of the board's logo, drawn on a grid of 7 x 11 cells. Each cell becomes a
// block of kCellWidth x kCellHeight pixels:
//   '#' filled            '.' empty
//   'J' lower-right half  'L' lower-left half    (the fill sits in the corner the letter
//   '7' upper-right half  'r' upper-left half     shape points to)
// A half cell is cut along its diagonal, which chamfers corners at 45 degrees.
#pragma once

#include <string_view>

namespace logogen {

inline constexpr int kLetterColumns = 7;
inline constexpr int kLetterRows = 11;
inline constexpr int kCellWidth = 4;
inline constexpr int kCellHeight = 5;

struct BigLetter {
    char name;
    std::string_view rows[kLetterRows];
};

inline constexpr BigLetter kBigLetters[] = {
    {'A',
     {"J#####L", "##r.7##", "##...##", "##...##", "##...##", "#######", "#######", "##...##",
      "##...##", "##...##", "##...##"}},
    {'H',
     {"##...##", "##...##", "##...##", "##...##", "##...##", "#######", "#######", "##...##",
      "##...##", "##...##", "##...##"}},
    {'L',
     {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
      "##.....", "#######", "7######"}},
    {'O',
     {"J#####L", "##r.7##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
      "##...##", "##L.J##", "7#####r"}},
    {'R',
     {"######L", "##...##", "##...##", "##...##", "##..J#r", "#####r.", "##.7#L.", "##..7#L",
      "##...##", "##...##", "##...##"}},
    {'S',
     {"J#####L", "##r..##", "##.....", "##L....", "7####L.", ".7####L", "....7##", ".....##",
      "##...##", "##L.J##", "7#####r"}},
    {'T',
     {"#######", "7#####r", "..###..", "..###..", "..###..", "..###..", "..###..", "..###..",
      "..###..", "..###..", "..###.."}},
    {'W',
     {"##...##", "##...##", "##...##", "##...##", "##...##", "##.#.##", "##.#.##", "##.#.##",
      "##J#L##", "#######", "7#r.7#r"}},
};

} // namespace logogen
