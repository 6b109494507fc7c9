// The menu reads single key bytes: the 0 of an extended key is one more ignored byte and its
// scan code counts as a byte of its own, so the letters H, K, P, M move the bar as Up, Left,
// Down, Right do, and Alt+D (0, 32) selects as Space does.
#include "main_menu.h"

#include <cstdint>

#include "kit.h"
#include "platform/keys.h"
#include "platform/text_console.h"
#include "program_flow.h"
#include "question_pages.h"

namespace appgen {

namespace {

static_assert(kSectionCount == kMenuItemCount - 1, "one menu item per section, then Leave");

std::string_view item(int index) {
    return ActiveKit().menuItems[static_cast<std::size_t>(index)];
}

void drawItem(int index, bool bar) {
    const MenuLook& look = ActiveKit().menu;
    pc::SetTextColour(bar ? look.barForeground : look.itemForeground);
    pc::SetTextBackground(bar ? look.barBackground : look.itemBackground);
    pc::MoveCursor(look.column, look.firstRow + index);
    pc::WriteText(item(index));
}

// Starts the item's action when its guard holds; returns only when nothing was started.
void selectItem(int index) {
    const std::span<const QuestionPage* const> sections = ActiveKit().sections;
    if (index == static_cast<int>(sections.size())) showFinalPage();
    const QuestionPage& page = *sections[static_cast<std::size_t>(index)];
    if (*page.doneFlag != 1) runSection(page);
}

} // namespace

void runMainMenu() {
    const Kit& kit = ActiveKit();
    const MenuLook& look = kit.menu;
    const int leaveItem = static_cast<int>(kit.menuItems.size()) - 1;
    pc::PlaceScreenBlock(*kit.menuScreen.block, kit.menuScreen.firstRow);
    pc::SetTextColour(look.itemForeground);
    pc::SetTextBackground(look.itemBackground);
    for (int index = 0; index <= leaveItem; ++index) {
        pc::MoveCursor(look.column, look.firstRow + index);
        pc::WriteText(item(index));
        pc::WriteText("\r\n");
    }
    pc::MoveCursor(look.column, look.firstRow);
    pc::SetTextColour(look.barForeground);
    pc::SetTextBackground(look.barBackground);
    pc::SetCursorShape(pc::CursorShape::Hidden);
    pc::WriteText(item(0));
    pc::WriteText("\r\n");
    std::int16_t selection = 0;
    for (;;) {
        const std::uint8_t key = pc::ReadKeyCode();
        if ((key == pc::scan::kUp || key == pc::scan::kLeft) && selection != 0) {
            drawItem(selection, false);
            --selection;
            drawItem(selection, true);
        } else if ((key == pc::scan::kDown || key == pc::scan::kRight) && selection != leaveItem) {
            drawItem(selection, false);
            ++selection;
            drawItem(selection, true);
        } else if (key == pc::key::kEnter || key == pc::key::kSpace) {
            pc::SetCursorShape(pc::CursorShape::Normal);
            selectItem(selection);
            pc::SetCursorShape(pc::CursorShape::Hidden);
        }
    }
}

} // namespace appgen
