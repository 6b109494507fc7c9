// A terminal emulator (libvterm) fed with bytes, read back as cells, colours, cursor and
// modes. Used in-process to check what an encoder's bytes make a real terminal show (text
// cells and half-block pixels alike), and by the pseudo-terminal session to read what a
// running program showed.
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
    bool isRgb = false;    // set as 24-bit colour
    int index = -1;        // 0-255 for an indexed colour
    std::uint32_t rgb = 0; // 0xRRGGBB as shown: indexed and default ones through the palette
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

    void Feed(std::string_view bytes); // cut anywhere, inside a UTF-8 character too
    void Resize(int columns, int rows);

    ViewCell Cell(int column, int row) const; // 0-based
    std::string RowText(int row) const;       // UTF-8, trailing blanks trimmed
    int CursorColumn() const;                 // 0-based
    int CursorRow() const;

    // Modes as the bytes left them. libvterm reports the first four; it keeps autowrap to
    // itself and ignores synchronized update, so those two are read from the byte stream.
    bool altScreen = false;
    bool cursorVisible = true;
    bool cursorBlink = true;
    int cursorShape = 1;             // 1 block, 2 underline, 3 bar
    bool autowrap = true;            // DEC private mode 7
    bool synchronizedUpdate = false; // DEC private mode 2026
    // What the terminal sends back (answers to queries such as CSI 6n), until taken.
    std::string answers;
    int columns;
    int rows;

  private:
    void TrackModes(std::string_view bytes);
    void SetPrivateMode(int mode, bool set);

    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    // The start of a UTF-8 character the last Feed ended inside of, for the next one.
    std::string held_;

    // Where TrackModes stands in an escape sequence cut between two Feed calls.
    enum class Sequence { None, Escape, Csi, PrivateCsi, OtherCsi };
    static constexpr int kMaxModeParameters = 16;
    Sequence sequence_ = Sequence::None;
    int parameters_[kMaxModeParameters] = {};
    int parameterCount_ = 0;
};

// Compares the view's top-left 80x25 with the machine's screen: glyphs through the CP437
// table (0x00, 0x20 and 0xFF as blanks, which match any blank), colours through the given
// mode (16-colour indices or VGA RGB). Returns "" when equal, else where it first differs.
std::string CompareWithScreen(const VtermView& view, const TextScreen& screen, bool trueColour);

} // namespace pc::test
