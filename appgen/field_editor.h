// The line editor for answer fields: overwrite mode on a fixed number of cells.
#pragma once

#include <cstdint>

namespace appgen {

// One answer field. A cell holds 0 (untouched), 32 (blank) or a typed code 30-127; the
// buffer has exactly `length` cells and no terminator.
struct InputField {
    std::int16_t column = 0; // 1-based column of the first answer cell
    std::int16_t row = 0;    // 1-based row
    std::int16_t length = 0;
    std::uint8_t* answer = nullptr;
};

// Draws the input strip, edits the answer in place and returns on Enter.
void editField(std::int16_t column, std::int16_t row, std::uint8_t* answer, std::int16_t length);

} // namespace appgen
