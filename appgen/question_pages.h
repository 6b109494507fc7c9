// The seven question pages as data: screen block, done flag, form header and ordered fields.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text_console.h"

namespace appgen {

// One field of a page: position and length as the editor takes them, and its form label
// (empty: the answer stays in memory and writes no line).
struct PageField {
    std::int16_t column;
    std::int16_t row;
    std::int16_t length;
    std::string_view label;
};

struct QuestionPage {
    const pc::ScreenBlock* block;
    int firstRow;                // 0-based
    std::int16_t* doneFlag;      // sections only
    std::string_view headerText; // sections only
    std::span<const PageField> fields;
    std::uint8_t* answers; // the fields' cells, one after another in field order
};

extern std::int16_t ansiDone, vgaDone, musicianDone, coderDone, courierDone, distSiteDone;

extern const QuestionPage generalPage, ansiPage, vgaPage, musicianPage, coderPage, courierPage,
    distSitePage;

// The six sections in menu order: the menu's items and the form reader's header lines.
inline constexpr int kSectionCount = 6;
extern const QuestionPage* const sectionPages[kSectionCount];

// Zero-fills every answer buffer and done flag of the active kit's pages, as at process start.
void clearQuestionPages();

} // namespace appgen
