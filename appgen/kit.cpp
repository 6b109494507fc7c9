// The built-in Tavik kit: the tables of question_pages.cpp, main_menu.h and form_file.h and
// the compiled screens, and the pointer to the kit in use.
#include "kit.h"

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

const Kit& ActiveKit() {
    return *activeKit;
}

void UseKit(const Kit& kit) {
    activeKit = &kit;
}

} // namespace appgen
