// The built-in Tavik kit: the tables of question_pages.cpp, main_menu.h and form_file.h and
// the compiled screens, and the pointer to the kit in use.
#include "kit.h"

#include <algorithm>

#include "form_file.h"
#include "main_menu.h"
#include "program_flow.h"
#include "screens/screens.h"

namespace appgen {

namespace {

inline constexpr std::string_view kBuiltInBanner[] = {
    "\xFA Tavik Application Generator v.30",
    "\xFA  by Quillfeather of Tavik", // the mark, then kAuthorCredit
};

const Kit* activeKit = &kBuiltInKit;

// Bytes on disk: every LF becomes CR LF.
std::size_t TextBytes(std::span<const std::string_view> texts) {
    std::size_t total = 0;
    for (const std::string_view text : texts)
        total += text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return total;
}

// A page's part of the form: its header, then label, answer and CR LF per labelled field.
std::size_t BlockBytes(const QuestionPage& page) {
    std::size_t total = TextBytes({&page.headerText, 1});
    for (const PageField& field : page.fields)
        if (!field.label.empty())
            total += field.label.size() + static_cast<std::size_t>(field.length) + 2;
    return total;
}

} // namespace

const Kit kBuiltInKit{
    {&fileNameBlock, 4},
    kFileNameColumn,
    kFileNameRow,
    {&editHelpRow, 20},
    {&menuScreen, 0},
    {&finalInfoBlock, 4},
    &generalPage,
    sectionPages,
    menuItems,
    {kMenuColumn, kMenuFirstRow, 6, 0, 14, 1}, // brown on black, the bar yellow on blue
    kHeaderTexts,
    kEndTexts,
    kBuiltInBanner,
};

std::size_t LargestFormBytes(const Kit& kit) {
    std::size_t total =
        TextBytes(kit.headerTexts) + TextBytes(kit.endTexts) + BlockBytes(*kit.generalPage);
    for (const QuestionPage* page : kit.sections) total += BlockBytes(*page);
    return total;
}

const Kit& ActiveKit() {
    return *activeKit;
}

void UseKit(const Kit& kit) {
    activeKit = &kit;
}

} // namespace appgen
