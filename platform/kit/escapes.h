// The control bytes and escape sequences the terminal hosts send and understand, in one
// place. Output sequences are ECMA-48 / DEC forms every xterm-compatible terminal knows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keys.h"

namespace pc::escapes {

inline constexpr char kEscape = static_cast<char>(ascii::kEscape);
inline constexpr char kBackspace = static_cast<char>(ascii::kBackspace);
inline constexpr char kCarriageReturn = static_cast<char>(ascii::kCarriageReturn);
inline constexpr char kLineFeed = static_cast<char>(ascii::kLineFeed);
inline constexpr char kDelete = static_cast<char>(ascii::kDelete);
// CAN: aborts an escape sequence the terminal is in the middle of (a frame cut by a crash).
inline constexpr std::string_view kCancelSequence = "\x18";

// Second bytes of the introducers: CSI = ESC [, SS3 = ESC O.
inline constexpr char kCsiSecondByte = '[';
inline constexpr char kSs3SecondByte = 'O';
inline constexpr std::string_view kCsi = "\x1b[";

// Screen and mode switches.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECSCUSR: 3 blinking underline (the PC's normal cursor), 0 the terminal's own default.
inline constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
inline constexpr std::string_view kDefaultCursorStyle = "\x1b[0 q";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// EL: erases from the cursor to the end of its row, in the pen's background.
inline constexpr std::string_view kEraseLine = "\x1b[K";
inline constexpr std::string_view kCursorHome = "\x1b[H";
// DSR 6: the terminal answers with where its cursor is, CSI row ; column R (key_decoder.h).
inline constexpr std::string_view kCursorPositionQuery = "\x1b[6n";
inline constexpr std::string_view kCrLf = "\r\n";
// Synchronized update (DEC private mode 2026): the terminal shows the frame when it ends.
inline constexpr std::string_view kBeginSynchronizedUpdate = "\x1b[?2026h";
inline constexpr std::string_view kEndSynchronizedUpdate = "\x1b[?2026l";
// DECRQM: asks whether the terminal has mode 2026. It answers DECRPM, CSI ? 2026 ; n $ y, n 1
// (set) or 2 (reset) when it has the mode, 0 or 4 when it has not; many never answer.
inline constexpr std::string_view kRequestSynchronizedUpdateMode = "\x1b[?2026$p";
inline constexpr int kSynchronizedUpdateMode = 2026;
inline constexpr int kModeSet = 1;
inline constexpr int kModeReset = 2;

// Finals: CSI n C forward, CSI n D back, CSI n X erase n cells, CSI row;col H position.
inline constexpr char kCursorForwardFinal = 'C';
inline constexpr char kCursorBackFinal = 'D';
inline constexpr char kEraseCharactersFinal = 'X';
inline constexpr char kCursorPositionFinal = 'H';
inline constexpr char kSgrFinal = 'm';

// SGR parameters: 16-colour foreground 30-37 / bright 90-97, background 40-47; extended
// colours 38 (foreground) and 48 (background), then 5;n for palette entry n or 2;r;g;b.
// SGR 1 (bold) is how an ANSI-BBS terminal shows a bright foreground.
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrBold = 1;
inline constexpr int kSgrForeground = 30;
inline constexpr int kSgrBrightForeground = 90;
inline constexpr int kSgrBackground = 40;
inline constexpr int kSgrBrightBackground = 100;
inline constexpr int kSgrExtendedForeground = 38;
inline constexpr int kSgrExtendedBackground = 48;
inline constexpr int kSgrRgbColour = 2;
inline constexpr int kSgrIndexedColour = 5;

} // namespace pc::escapes
