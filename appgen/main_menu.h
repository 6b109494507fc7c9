// The main menu: a highlight bar over the kit's items (the Tavik kit's seven below); each
// section once per run.
#pragma once

#include <string_view>

namespace appgen {

inline constexpr int kMenuItemCount = 7;
inline constexpr int kMenuItemWidth = 35;
inline constexpr int kMenuColumn = 22;  // 1-based
inline constexpr int kMenuFirstRow = 8; // 1-based row of item 0

inline constexpr std::string_view menuItems[kMenuItemCount] = {
    "      Ansi Artist Application      ", "  VGA Artist/Animator Application  ",
    "  Music/Sample Artist Application  ", "  Graphic/Music Coder Application  ",
    "     Files Courier Application     ", "      Tavik Distribution Site      ",
    "    Leave Application Generator    ",
};

// Places the menu screen, draws the items with the bar on item 0 and waits. Never returns.
[[noreturn]] void runMainMenu();

} // namespace appgen
