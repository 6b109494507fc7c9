// libvterm wrapper: the screen layer keeps the cells; the termprop callback records the
// alternate screen, cursor visibility, blink and shape as the bytes set them.
#include "vterm_view.h"

#include <cstdio>
#include <vterm.h>

#include "platform/kit/cp437.h"
#include "platform/kit/screen_encoder.h"

namespace pc::test {

namespace {

int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* view = static_cast<VtermView*>(user);
    switch (prop) {
    case VTERM_PROP_ALTSCREEN:
        view->altScreen = value->boolean != 0;
        break;
    case VTERM_PROP_CURSORVISIBLE:
        view->cursorVisible = value->boolean != 0;
        break;
    case VTERM_PROP_CURSORBLINK:
        view->cursorBlink = value->boolean != 0;
        break;
    case VTERM_PROP_CURSORSHAPE:
        view->cursorShape = value->number;
        break;
    default:
        break;
    }
    return 1;
}

const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = SetTermProp;
    return callbacks;
}();

ViewColour ToViewColour(const VTermColor& colour, bool foreground) {
    ViewColour view;
    view.isDefault =
        foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        view.index = colour.indexed.idx;
    } else if (VTERM_COLOR_IS_RGB(&colour)) {
        view.isRgb = true;
        view.red = colour.rgb.red;
        view.green = colour.rgb.green;
        view.blue = colour.rgb.blue;
    }
    return view;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool BlankGlyph(char32_t glyph) {
    return glyph == 0 || glyph == U' ' || glyph == 0xA0;
}

bool ColourMatches(const ViewColour& colour, int dosColour, bool trueColour, bool foreground) {
    if (trueColour) {
        const Rgb& rgb = kTextPalette[static_cast<std::size_t>(dosColour)];
        return colour.isRgb && colour.red == rgb.red && colour.green == rgb.green &&
               colour.blue == rgb.blue;
    }
    const int expected = AnsiColourIndex(dosColour) + (foreground && dosColour >= 8 ? 8 : 0);
    return !colour.isRgb && colour.index == expected && !colour.isDefault;
}

} // namespace

VtermView::VtermView(int columnCount, int rowCount) : columns(columnCount), rows(rowCount) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
}

VtermView::~VtermView() {
    vterm_free(vterm_);
}

void VtermView::Feed(std::string_view bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void VtermView::Resize(int columnCount, int rowCount) {
    columns = columnCount;
    rows = rowCount;
    vterm_set_size(vterm_, rows, columns);
}

ViewCell VtermView::Cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    ViewCell view;
    view.glyph = cell.chars[0];
    view.foreground = ToViewColour(cell.fg, true);
    view.background = ToViewColour(cell.bg, false);
    return view;
}

std::string VtermView::RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        const char32_t glyph = Cell(column, row).glyph;
        AppendUtf8(text, glyph == 0 ? U' ' : glyph);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int VtermView::CursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col;
}

int VtermView::CursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

std::string CompareWithScreen(const VtermView& view, const TextScreen& screen, bool trueColour) {
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const auto offset = static_cast<std::size_t>(CellOffset(column, row));
            const std::uint8_t character = screen.cells[offset];
            const std::uint8_t attribute = screen.cells[offset + 1];
            const ViewCell cell = view.Cell(column, row);
            const char32_t expected = kCp437ToUnicode[character];
            const bool blank = BlankGlyph(expected);
            char where[96];
            std::snprintf(where, sizeof where, "cell %d,%d (byte %02X attr %02X): ", column + 1,
                          row + 1, character, attribute);
            if (blank ? !BlankGlyph(cell.glyph) : cell.glyph != expected) {
                return std::string(where) + "glyph";
            }
            if (!ColourMatches(cell.background, (attribute >> 4) & 7, trueColour, false)) {
                return std::string(where) + "background";
            }
            if (!blank && !ColourMatches(cell.foreground, attribute & 15, trueColour, true)) {
                return std::string(where) + "foreground";
            }
        }
    }
    return {};
}

} // namespace pc::test
