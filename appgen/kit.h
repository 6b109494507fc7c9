// A questionnaire kit: everything of a run that is data rather than flow. The stored screens
// and the rows they are placed on, the file-name field, the general page and the sections
// (question_pages.h), the menu's items and bar, the form's header and end lines and the exit
// banner. The program flow, the menu and the form reader read the active kit; the built-in
// Tavik kit is active unless another was loaded (kit_reader.h) before the run starts.
//
// Texts are CP437 bytes. headerTexts and endTexts are lines each ending in "\n" (a text may
// hold more than one line); the last header line is the general page's title, endTexts[0] is
// a blank line then the end's title line, as every section's headerText is a blank line then
// its title line. bannerLines carry no line end.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text_console.h"
#include "question_pages.h"

namespace appgen {

inline constexpr int kMaxSections = 9;
inline constexpr int kMaxMenuItems = kMaxSections + 1; // the sections, then Leave

// A stored screen and the first screen row (0-based) it is placed on.
struct KitScreen {
    const pc::ScreenBlock* block = nullptr;
    int firstRow = 0;
};

struct MenuLook {
    std::int16_t column = 0;   // 1-based, of every item
    std::int16_t firstRow = 0; // 1-based row of item 0
    int itemForeground = 0;
    int itemBackground = 0;
    int barForeground = 0;
    int barBackground = 0;
};

struct Kit {
    KitScreen fileNameScreen;        // over the general page's block
    std::int16_t fileNameColumn = 0; // 1-based, the name's 12-cell field
    std::int16_t fileNameRow = 0;
    KitScreen helpRow; // over the general page's and every section's block
    KitScreen menuScreen;
    KitScreen finalScreen; // over the menu
    const QuestionPage* generalPage = nullptr;
    std::span<const QuestionPage* const> sections;
    std::span<const std::string_view> menuItems; // one per section, then Leave; one width
    MenuLook menu;
    std::span<const std::string_view> headerTexts;
    std::span<const std::string_view> endTexts;
    std::span<const std::string_view> bannerLines;
};

extern const Kit kBuiltInKit;

// The form with every section done: header, all pages' blocks and the end, in bytes on disk.
std::size_t LargestFormBytes(const Kit& kit);

const Kit& ActiveKit();
// Makes kit the one the next run and the form reader use; kit must outlive them.
void UseKit(const Kit& kit);

} // namespace appgen
