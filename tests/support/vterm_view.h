// A terminal emulator (libvterm) fed with bytes, read back as cells, colours and modes.
// Used in-process to check what the screen encoder's bytes make a real terminal show, and by
// the pseudo-terminal harness to read what a running program showed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"

struct VTerm;
struct VTermScreen;

namespace pc::test {

struct ViewColour {
    bool isDefault = true; // the terminal's own default colour
    bool isRgb = false;
    int index = -1; // 0-15 for an indexed colour
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct ViewCell {
    char32_t glyph = 0; // 0 for a cell never written or erased
    ViewColour foreground;
    ViewColour background;
};

class VtermView {
  public:
    VtermView(int columns, int rows);
    ~VtermView();
    VtermView(const VtermView&) = delete;
    VtermView& operator=(const VtermView&) = delete;

    void Feed(std::string_view bytes);
    void Resize(int columns, int rows);

    ViewCell Cell(int column, int row) const; // 0-based
    std::string RowText(int row) const;       // UTF-8, trailing blanks trimmed
    int CursorColumn() const;                 // 0-based
    int CursorRow() const;

    bool altScreen = false;
    bool cursorVisible = true;
    bool cursorBlink = true;
    int cursorShape = 1; // 1 block, 2 underline, 3 bar
    int columns;
    int rows;

  private:
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

// Compares the view's top-left 80x25 with the machine's screen: glyphs through the CP437
// table (0x00, 0x20 and 0xFF as blanks, which match any blank), colours through the given
// mode (16-colour indices or VGA RGB). Returns "" when equal, else where it first differs.
std::string CompareWithScreen(const VtermView& view, const TextScreen& screen, bool trueColour);

} // namespace pc::test
