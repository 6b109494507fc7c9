// The emulated PC that both programs run on, held as one plain value.
//
// Program logic changes it only through the operations of text_console.h and vga_bios.h; a
// host (terminal, window, headless) presents it and feeds its keyboard buffer. Everything is a
// fixed-size array, so a test can copy, compare and dump a whole machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCellBytes = 2;
inline constexpr int kTextRowBytes = kTextColumns * kTextCellBytes;
inline constexpr int kTextScreenBytes = kTextRows * kTextRowBytes;

inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kFrameBufferBytes = kGraphicsWidth * kGraphicsHeight;
inline constexpr int kPaletteEntries = 256;

inline constexpr std::uint8_t kModeText = 0x03;
inline constexpr std::uint8_t kModeGraphics = 0x13;

// attribute byte: bit 7 blink (never set), bits 6-4 background, bits 3-0 foreground
inline constexpr std::uint8_t kDefaultAttribute = 0x07;
inline constexpr std::uint8_t kAttributeForegroundMask = 0x0F;
inline constexpr std::uint8_t kAttributeBackgroundMask = 0x70;
inline constexpr int kAttributeBackgroundShift = 4;

// The text colour 0-15 of an attribute byte.
constexpr std::uint8_t AttributeForeground(std::uint8_t attribute) {
    return attribute & kAttributeForegroundMask;
}
// The background colour 0-7 of an attribute byte (the blink bit is never read).
constexpr std::uint8_t AttributeBackground(std::uint8_t attribute) {
    return static_cast<std::uint8_t>((attribute & kAttributeBackgroundMask) >>
                                     kAttributeBackgroundShift);
}
// The attribute byte of a text colour and a background colour, each cut to its bits, blink off.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>(
        ((static_cast<unsigned>(background) << kAttributeBackgroundShift) &
         kAttributeBackgroundMask) |
        (static_cast<unsigned>(foreground) & kAttributeForegroundMask));
}

enum class CursorShape : std::uint8_t { Normal, Hidden };

// Video memory of the 80x25 colour text mode: per cell the CP437 character byte, then the
// attribute byte; row-major, 160 bytes per row. Cursor positions are 1-based.
struct TextScreen {
    std::array<std::uint8_t, kTextScreenBytes> cells{};
    int cursorColumn = 1;
    int cursorRow = 1;
    CursorShape cursorShape = CursorShape::Normal;
    std::uint8_t attribute = kDefaultAttribute;
    std::uint8_t startAttribute = kDefaultAttribute;
};

// One BIOS keystroke: the character code and the scan code, as INT 16h returns them.
// Extended keys have character 0; an empty keystroke (both 0) is what Ctrl-Break leaves.
struct Keystroke {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;
    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

inline constexpr int kKeyboardBufferSize = 64;

// The BIOS type-ahead buffer, a ring of keystrokes, plus the scan code that ReadKeyCode holds
// back after it returned the 0 of an extended key.
struct KeyboardBuffer {
    std::array<Keystroke, kKeyboardBufferSize> ring{};
    int head = 0;  // next keystroke to read
    int count = 0; // keystrokes waiting
    bool scanCodeHeld = false;
    std::uint8_t heldScanCode = 0;
};

// VGA state for mode 0x13: the frame buffer at A000:0000 and the 256-entry DAC palette of
// 6-bit red, green and blue levels. retraceCount counts vertical retraces since power-on.
struct Vga {
    std::uint8_t mode = kModeText;
    std::array<std::uint8_t, kFrameBufferBytes> frameBuffer{};
    std::array<std::uint8_t, kPaletteEntries * 3> dac{};
    std::uint64_t retraceCount = 0;
};

// DOS time of day, as INT 21h function 2Ch returns it.
struct DosTime {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t hundredths = 0;
};

inline constexpr int kMaxFileNameBytes = 255;
inline constexpr int kFileBufferBytes = 4096; // a text file is held whole until it is closed
inline constexpr int kMaxOpenFiles = 4;

// A file being written before it takes its name (new_file.h): an unnamed O_TMPFILE file, or
// one under a hidden temporary name beside the target.
struct NewFile {
    int descriptor = -1;
    bool anonymous = false;                    // O_TMPFILE: nothing on disk has its name yet
    char tempName[kMaxFileNameBytes + 1] = {}; // the temporary name while one exists, else empty
};

// One open DOS text file (dos_files.h): its whole content, written out by CloseFile.
struct TextFile {
    bool open = false;
    int directory = -1; // the target's folder: an O_PATH descriptor the file owns
    int error = 0;      // first error while the content was added, 0 while all is well
    char targetName[kMaxFileNameBytes + 1] = {}; // the target's name in that folder
    NewFile saving{}; // the file CloseFile is writing (new, or the target itself in place)
    std::uint8_t buffer[kFileBufferBytes] = {};
    std::size_t used = 0;
};

// The DOS file table, and the write fault a test may inject: faultBudget more bytes reach the
// disk, then one write fails with faultError and the fault is spent (the disk has room again,
// as after freeing space or changing disks).
struct DosFiles {
    std::array<TextFile, kMaxOpenFiles> open{};
    long faultBudget = -1; // -1: no fault
    int faultError = 0;
};

struct Machine {
    TextScreen text{};
    KeyboardBuffer keyboard{};
    Vga vga{};
    bool breakCheck = true;
    std::uint32_t randomSeed = 0;
    DosFiles files{};
};

// Keyboard buffer access for hosts: a full buffer drops the keystroke, as the BIOS beeps.
bool PushKeystroke(Machine& machine, Keystroke keystroke);
bool PopKeystroke(Machine& machine, Keystroke& keystroke);
inline bool KeystrokeWaiting(const Machine& machine) {
    return machine.keyboard.count > 0;
}

// Cell access by 0-based column and row.
inline int CellOffset(int column, int row) {
    return row * kTextRowBytes + column * kTextCellBytes;
}

} // namespace pc
