// The field editor. Key bytes come from ReadKeyCode; extended keys arrive as 0 then the scan
// code. Every cell it writes is light grey on blue (0x17). The edit index i runs 0..length and
// the cursor stands at column + i; at i = length it rests on the strip's right margin.
#include "field_editor.h"

#include "platform/keys.h"
#include "platform/text_console.h"

namespace appgen {

namespace {

inline constexpr int kStripForeground = 7; // light grey
inline constexpr int kStripBackground = 1; // blue
inline constexpr std::uint8_t kBlankCell = 32;
inline constexpr std::int8_t kFirstAcceptedCode = 30;

// Accepted characters are 30-127: the key byte is taken as signed, so 128-255 are negative.
// Codes 1-29 other than Backspace and Enter (Ctrl+letters, PC glyphs typed as characters)
// do nothing.
bool isAccepted(std::uint8_t key) {
    return static_cast<std::int8_t>(key) >= kFirstAcceptedCode;
}

void writeBlanks(int count) {
    for (int i = 0; i < count; ++i) pc::WriteText(" ");
}

} // namespace

void editField(std::int16_t column, std::int16_t row, std::uint8_t* answer, std::int16_t length) {
    pc::SetTextColour(kStripForeground);
    pc::SetTextBackground(kStripBackground);
    pc::MoveCursor(column - 1, row);
    writeBlanks(length + 2);
    pc::MoveCursor(column, row);
    int i = 0;
    for (;;) {
        const std::uint8_t key = pc::ReadKeyCode();
        if (key == pc::key::kEnter) return;
        if (isAccepted(key)) {
            if (i < length) {
                const char typed = static_cast<char>(key);
                pc::WriteText({&typed, 1});
                answer[i] = key;
                ++i;
                pc::MoveCursor(column + i, row);
            }
        } else if (key == pc::key::kBackspace) {
            if (i > 0) {
                --i;
                pc::WriteText("\b ");
                pc::MoveCursor(column + i, row);
                answer[i] = kBlankCell;
            }
        } else if (key == pc::key::kExtended) {
            const std::uint8_t scanCode = pc::ReadKeyCode();
            if (scanCode == pc::scan::kLeft && i > 0) {
                --i;
                pc::MoveCursor(column + i, row);
            } else if (scanCode == pc::scan::kRight && i < length) {
                ++i;
                pc::MoveCursor(column + i, row);
                // Only an untouched cell becomes a blank: a character typed there earlier is
                // still on the screen and stays part of the answer.
                if (i < length && answer[i] == 0) answer[i] = kBlankCell;
            }
        }
    }
}

} // namespace appgen
