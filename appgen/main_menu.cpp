// The menu reads single key bytes: the 0 of an extended key is one more ignored byte and its
// scan code counts as a byte of its own, so the letters H, K, P, M move the bar as Up, Left,
// Down, Right do, and Alt+D (0, 32) selects as Space does.
#include "main_menu.h"

#include <cstdint>

#include "platform/keys.h"
#include "platform/text_console.h"
#include "program_flow.h"
#include "question_pages.h"
#include "screens/screens.h"

namespace appgen {

namespace {

inline constexpr int kItemForeground = 6; // brown on black
inline constexpr int kItemBackground = 0;
inline constexpr int kBarForeground = 14; // yellow on blue
inline constexpr int kBarBackground = 1;
inline constexpr int kLeaveItem = 6;

static_assert(kSectionCount == kMenuItemCount - 1, "one menu item per section, then Leave");

void drawItem(int item, int foreground, int background) {
    pc::SetTextColour(foreground);
    pc::SetTextBackground(background);
    pc::MoveCursor(kMenuColumn, kMenuFirstRow + item);
    pc::WriteText(menuItems[item]);
}

// Starts the item's action when its guard holds; returns only when nothing was started.
void selectItem(int item) {
    if (item == kLeaveItem) showFinalPage();
    const QuestionPage& page = *sectionPages[item];
    if (*page.doneFlag != 1) runSection(page);
}

} // namespace

void runMainMenu() {
    pc::PlaceScreenBlock(menuScreen, 0);
    pc::SetTextColour(kItemForeground);
    pc::SetTextBackground(kItemBackground);
    for (int item = 0; item < kMenuItemCount; ++item) {
        pc::MoveCursor(kMenuColumn, kMenuFirstRow + item);
        pc::WriteText(menuItems[item]);
        pc::WriteText("\r\n");
    }
    pc::MoveCursor(kMenuColumn, kMenuFirstRow);
    pc::SetTextColour(kBarForeground);
    pc::SetTextBackground(kBarBackground);
    pc::SetCursorShape(pc::CursorShape::Hidden);
    pc::WriteText(menuItems[0]);
    pc::WriteText("\r\n");
    std::int16_t selection = 0;
    for (;;) {
        const std::uint8_t key = pc::ReadKeyCode();
        if ((key == pc::scan::kUp || key == pc::scan::kLeft) && selection != 0) {
            drawItem(selection, kItemForeground, kItemBackground);
            --selection;
            drawItem(selection, kBarForeground, kBarBackground);
        } else if ((key == pc::scan::kDown || key == pc::scan::kRight) && selection != kLeaveItem) {
            drawItem(selection, kItemForeground, kItemBackground);
            ++selection;
            drawItem(selection, kBarForeground, kBarBackground);
        } else if (key == pc::key::kEnter || key == pc::key::kSpace) {
            pc::SetCursorShape(pc::CursorShape::Normal);
            selectItem(selection);
            pc::SetCursorShape(pc::CursorShape::Hidden);
        }
    }
}

} // namespace appgen
