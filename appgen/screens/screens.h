// The eleven stored text screens of the application generator. Their cells are made at build
// time from the text art beside this file (*.screen); see tools/screenc.
// Each block is 80-cell rows (character, attribute), placed whole on the screen rows named
// below; README.md beside this file describes the .screen format and the .BIN round trip.
#pragma once

#include "platform/text_console.h"

namespace appgen {

extern const pc::ScreenBlock baseScreen;     // rows 0-21
extern const pc::ScreenBlock fileNameBlock;  // rows 4-17
extern const pc::ScreenBlock ansiBlock;      // rows 4-17
extern const pc::ScreenBlock vgaBlock;       // rows 4-17
extern const pc::ScreenBlock coderBlock;     // rows 4-17
extern const pc::ScreenBlock courierBlock;   // rows 4-17
extern const pc::ScreenBlock distSiteBlock;  // rows 4-17
extern const pc::ScreenBlock musicianBlock;  // rows 4-17
extern const pc::ScreenBlock menuScreen;     // rows 0-21
extern const pc::ScreenBlock editHelpRow;    // row 20
extern const pc::ScreenBlock finalInfoBlock; // rows 4-21

// The author's credit: the 40 cells after the title on row 1, and the exit banner's second line.
// It begins with a blank so that the title row reads "v.30 by ...".
inline constexpr const char* kAuthorCredit = " by Quillfeather of Tavik";

} // namespace appgen
