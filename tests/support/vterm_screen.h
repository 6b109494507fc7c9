// A terminal emulator for the tests to read back what a host wrote: libvterm, one screen,
// with the alternate screen and cursor visibility tracked.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace testing_terminal {

// A character of 0 means nothing was written to the cell; RowText shows it as a space.
struct Cell {
    std::uint32_t character = 0;
    std::uint32_t foreground = 0; // 0xRRGGBB
    std::uint32_t background = 0;
};

// Owns the libvterm terminal and registers its own address as the callback argument. A copy would
// free the terminal twice and leave callbacks pointing at the other object, hence the deleted copy
// operations.
class Screen {
  public:
    // libvterm takes rows before columns, the reverse of this constructor. The callbacks and the
    // alternate screen are set up before the reset, so property reports made during it reach
    // SetProperty. Without enabling the alternate screen, libvterm would refuse the switch and
    // altScreen would stay false.
    Screen(int columns, int rows) : columns_(columns) {
        terminal_ = vterm_new(rows, columns);
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        callbacks_.settermprop = &Screen::SetProperty;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    // Freeing the terminal also frees the screen layer obtained from it, so screen_ needs no
    // release of its own.
    ~Screen() { vterm_free(terminal_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Feed(std::string_view bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }

    // Column and row count from 0, and VTermPos wants the row first. Only the first code point of
    // a cell is kept; combining marks after it are dropped.
    Cell At(int column, int row) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        Cell out;
        out.character = cell.chars[0];
        out.foreground = Rgb(cell.fg);
        out.background = Rgb(cell.bg);
        return out;
    }

    // The row's characters as UTF-8, trailing blanks dropped.
    std::string RowText(int row) const {
        std::string text;
        for (int column = 0; column < columns_; ++column) {
            const std::uint32_t c = At(column, row).character;
            AppendUtf8(text, c == 0 ? ' ' : c);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    void CursorPosition(int& column, int& row) const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
        column = position.col;
        row = position.row;
    }

    bool altScreen = false;
    bool cursorVisible = true;

  private:
    // Static because libvterm calls it through a plain C function pointer; the object comes back
    // through user. Returning 1 tells libvterm the property was accepted.
    static int SetProperty(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<Screen*>(user);
        if (property == VTERM_PROP_ALTSCREEN) self->altScreen = value->boolean != 0;
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
        return 1;
    }

    // Takes the colour by value because libvterm converts it in place, turning indexed and default
    // colours into RGB.
    std::uint32_t Rgb(VTermColor colour) const {
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
               colour.rgb.blue;
    }

    // Covers code points up to U+FFFF in one to three bytes. U+00E9, for example, takes the middle
    // branch and becomes C3 A9.
    static void AppendUtf8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    int columns_;
    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;
    // libvterm keeps a pointer to this table rather than a copy, so it must live as long as the
    // terminal.
    VTermScreenCallbacks callbacks_{};
};

} // namespace testing_terminal
