// libvterm wrapper: the screen layer keeps the cells; the termprop callback records the
// alternate screen, cursor visibility, blink and shape as the bytes set them; a small scan
// of the same bytes follows the DEC private modes libvterm does not report.
//
// Bytes reach libvterm in whole UTF-8 characters only. libvterm (0.1.4) loses a character
// cut between two writes when the text run before the cut begins with an ASCII byte: it
// shows one or two U+FFFD there, each taking a cell, so the rest of the run lands one cell
// to the right. A pseudo-terminal read cuts a program's output anywhere, and where depends
// on how far the reader has fallen behind; so Feed keeps an unfinished character at the end
// of its bytes back and writes it with the next bytes, as a terminal completes it.
#include "vterm_view.h"

#include <algorithm>
#include <cstdio>
#include <vterm.h>

#include "platform/kit/cp437.h"
#include "platform/kit/escapes.h"
#include "platform/kit/screen_encoder.h"
#include "platform/kit/utf8.h"

namespace pc::test {

namespace {

// CAN and SUB abandon an escape sequence; ESC c (RIS) resets the terminal to power-on modes.
constexpr char kCancel = escapes::kCancelSequence[0];
constexpr char kSubstitute = '\x1a';
constexpr char kFullResetFinal = 'c';
constexpr char kPrivateMarker = '?';
constexpr char kParameterSeparator = ';';
constexpr char kSetModeFinal = 'h';
constexpr char kResetModeFinal = 'l';
constexpr int kAutowrapMode = 7;
constexpr int kSynchronizedUpdateMode = 2026;
constexpr int kLargestModeNumber = 99'999; // parameters past it stop growing

// user is the VtermView that the constructor registered. Properties without a case are still
// accepted by returning 1, and leave the view unchanged.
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

// libvterm stores only the table's address, so it has static storage. One table serves every view
// because the view itself arrives as the user argument.
const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = SetTermProp;
    return callbacks;
}();

std::uint32_t PackedRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

// libvterm marks its default colours with a flag on an RGB value; they count as default
// only, not as 24-bit colour a program set.
ViewColour ToViewColour(const VTermScreen* screen, VTermColor colour, bool foreground) {
    // The default, indexed and RGB flags must be read before the conversion below, which rewrites
    // the local colour in place. Afterwards rgb holds a displayable value for all three kinds,
    // while index is assigned only for an indexed colour.
    ViewColour view;
    view.isDefault =
        foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        view.index = colour.indexed.idx;
    } else if (VTERM_COLOR_IS_RGB(&colour)) {
        view.isRgb = !view.isDefault;
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    view.rgb = PackedRgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
    return view;
}

void AppendUtf8(std::string& out, char32_t code) {
    out.append(EncodeUtf8(code).View());
}

// An untouched cell, a space and a no-break space look the same on screen, so CompareWithScreen
// lets them stand for one another.
bool BlankGlyph(char32_t glyph) {
    return glyph == 0 || glyph == U' ' || glyph == 0xA0;
}

// A default colour fails in both modes, even if its RGB value happens to look right: the program
// must have set the colour itself. In indexed mode a foreground of 8 to 15 expects an index 8
// above AnsiColourIndex's result, while a background gets no such addition.
bool ColourMatches(const ViewColour& colour, int dosColour, bool trueColour, bool foreground) {
    if (trueColour) {
        const Rgb& rgb = kTextPalette[static_cast<std::size_t>(dosColour)];
        return colour.isRgb && colour.rgb == PackedRgb(rgb.red, rgb.green, rgb.blue);
    }
    const int expected = AnsiColourIndex(dosColour) + (foreground && dosColour >= 8 ? 8 : 0);
    return !colour.isRgb && colour.index == expected && !colour.isDefault;
}

// The range that ends a CSI sequence; digits, separators and intermediates all lie below it.
bool FinalByte(char byte) {
    return byte >= '\x40' && byte <= '\x7e';
}

bool Digit(char byte) {
    return byte >= '0' && byte <= '9';
}

// The length of a UTF-8 character that the bytes end inside of (its lead byte and the
// continuation bytes so far), 0 when they end between characters.
std::size_t UnfinishedCharacter(std::string_view bytes) {
    const std::size_t reach = std::min<std::size_t>(bytes.size(), kMaxUtf8Bytes - 1);
    for (std::size_t tail = 1; tail <= reach; ++tail) {
        const auto byte = static_cast<std::uint8_t>(bytes[bytes.size() - tail]);
        if (IsUtf8Continuation(byte)) continue;
        const int continuationBytes = Utf8LeadOf(byte).continuationBytes;
        return continuationBytes >= static_cast<int>(tail) ? tail : 0;
    }
    return 0;
}

} // namespace

VtermView::VtermView(int columnCount, int rowCount) : columns(columnCount), rows(rowCount) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_output_set_callback(
        vterm_,
        [](const char* bytes, std::size_t size, void* view) {
            static_cast<VtermView*>(view)->answers.append(bytes, size);
        },
        this);
    vterm_screen_reset(screen_, 1);
    // SGR 1 with 30-37 shows the bright colour, as on the PC and every ANSI-BBS terminal.
    vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), 1);
}

VtermView::~VtermView() {
    vterm_free(vterm_);
}

void VtermView::Feed(std::string_view bytes) {
    TrackModes(bytes);
    std::string joined;
    if (!held_.empty()) {
        joined = held_;
        joined.append(bytes);
        bytes = joined;
    }
    const std::size_t whole = bytes.size() - UnfinishedCharacter(bytes);
    held_.assign(bytes.substr(whole));
    vterm_input_write(vterm_, bytes.data(), whole);
    vterm_screen_flush_damage(screen_);
}

// Called for each parameter of a private mode switch, so modes other than these two must pass
// through without effect.
void VtermView::SetPrivateMode(int mode, bool set) {
    if (mode == kAutowrapMode) autowrap = set;
    if (mode == kSynchronizedUpdateMode) synchronizedUpdate = set;
}

// CSI ? Pm h sets and CSI ? Pm l resets each listed mode. As in a VT parser, ESC starts a new
// sequence anywhere, and other C0 bytes inside a sequence act without ending it.
void VtermView::TrackModes(std::string_view bytes) {
    // For ESC [ ? 7 ; 2026 h the state goes from Escape to Csi to PrivateCsi, the parameters
    // become 7 and 2026, and the final h sets both modes.
    for (const char byte : bytes) {
        // CAN, SUB and ESC are themselves below space, so they must be handled before the test
        // that skips the other control bytes.
        if (byte == kCancel || byte == kSubstitute) {
            sequence_ = Sequence::None;
            continue;
        }
        if (byte == escapes::kEscape) {
            sequence_ = Sequence::Escape;
            continue;
        }
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and be skipped as control bytes.
        if (static_cast<unsigned char>(byte) < ' ') continue;
        switch (sequence_) {
        case Sequence::None:
            break;
        case Sequence::Escape:
            if (byte == kFullResetFinal) {
                autowrap = true;
                synchronizedUpdate = false;
            }
            sequence_ = byte == escapes::kCsiSecondByte ? Sequence::Csi : Sequence::None;
            break;
        case Sequence::Csi:
            // Only a question mark directly after the CSI makes the sequence private. The list
            // starts with one parameter of 0, so a switch with no digits names mode 0, which
            // SetPrivateMode ignores.
            sequence_ = byte == kPrivateMarker ? Sequence::PrivateCsi : Sequence::OtherCsi;
            parameterCount_ = 1;
            parameters_[0] = 0;
            // The first byte may already be the final one, as in ESC [ H. Without this check the
            // scan would stay inside the sequence and take following text as part of it.
            if (sequence_ == Sequence::OtherCsi && FinalByte(byte)) sequence_ = Sequence::None;
            break;
        case Sequence::OtherCsi:
            if (FinalByte(byte)) sequence_ = Sequence::None;
            break;
        case Sequence::PrivateCsi:
            if (Digit(byte)) {
                int& parameter = parameters_[parameterCount_ - 1];
                // The limit is tested before multiplying, so a parameter can reach at most 99,999
                // * 10 + 9 = 999,999 and cannot overflow. Digits accumulate from the left: 2, 20,
                // 202, 2026.
                if (parameter <= kLargestModeNumber) parameter = parameter * 10 + (byte - '0');
            } else if (byte == kParameterSeparator) {
                // Once the array is full, a further separator opens no new slot, which keeps the
                // index in bounds.
                if (parameterCount_ < kMaxModeParameters) parameters_[parameterCount_++] = 0;
            } else if (FinalByte(byte)) {
                // Private sequences with another final byte, such as the query ESC [ ? 6 n, end
                // here without changing a mode.
                if (byte == kSetModeFinal || byte == kResetModeFinal) {
                    for (int i = 0; i < parameterCount_; ++i)
                        SetPrivateMode(parameters_[i], byte == kSetModeFinal);
                }
                sequence_ = Sequence::None;
            } else {
                // In ESC [ ? 2026 $ p the dollar sign leads here, and OtherCsi then consumes the
                // p, so a mode query is not mistaken for a switch.
                sequence_ = Sequence::OtherCsi; // intermediates: not a mode switch
            }
            break;
        }
    }
}

// columns must follow the terminal's real width because RowText uses it as its loop bound.
void VtermView::Resize(int columnCount, int rowCount) {
    columns = columnCount;
    rows = rowCount;
    vterm_set_size(vterm_, rows, columns);
}

// Positions count from 0. The glyph is the cell's first code point, and 0 means the cell is empty.
ViewCell VtermView::Cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    ViewCell view;
    view.glyph = cell.chars[0];
    view.foreground = ToViewColour(screen_, cell.fg, true);
    view.background = ToViewColour(screen_, cell.bg, false);
    return view;
}

// Empty cells become spaces so that later characters keep their distance: A, an empty cell and B
// give "A B". Blanks at the end are then removed, so an empty row gives an empty string.
std::string VtermView::RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        const char32_t glyph = Cell(column, row).glyph;
        AppendUtf8(text, glyph == 0 ? U' ' : glyph);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The cursor position comes from libvterm's state layer, not from the screen layer that holds the
// cells. It counts from 0.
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
            if (!ColourMatches(cell.background, AttributeBackground(attribute), trueColour,
                               false)) {
                return std::string(where) + "background";
            }
            if (!blank &&
                !ColourMatches(cell.foreground, AttributeForeground(attribute), trueColour, true)) {
                return std::string(where) + "foreground";
            }
        }
    }
    return {};
}

} // namespace pc::test
