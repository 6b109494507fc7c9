// The run of the application generator, from the file-name page to the exit banner.
#pragma once

#include <cstdint>

#include "question_pages.h"

namespace appgen {

inline constexpr int kFileNameLength = 12;
inline constexpr std::int16_t kFileNameColumn = 27;
inline constexpr std::int16_t kFileNameRow = 7;

// The file-name field's 12 cells and the zero that ends the name.
extern std::uint8_t formFileName[kFileNameLength + 1];

// Program start: runs the whole generator; ends the process through EndProcess.
[[noreturn]] void runApplicationGenerator();

void runGeneralPage();
[[noreturn]] void runSection(const QuestionPage& page);
[[noreturn]] void showFinalPage();

inline constexpr int kExitFinished = 1; // every finished run
inline constexpr int kExitFormNotSaved = 2;

} // namespace appgen
