// The DOOR.SYS drop file: 20 or more lines of text (31 in the short form, 52 in the long),
// CR LF or LF line ends. It names a COM port, not a handle: the caller is on standard input
// and output, as board software on Linux runs such doors. The lines read (1-based):
//
//    1 the port: COM0: local, COM1: to COM255: remote
//    4 the node number
//   10 the caller's name
//   19 time left, minutes (more than a day counts as a day)
//   20 graphics mode: GR ANSI, NG or 7E plain ASCII
//   36 the alias, only in the 52-line form; otherwise the name stands for it
//
// Parsing is pure: text in, fields out, a Failure naming the line when a field does not read.
#pragma once

#include <string_view>

#include "drop_text.h"

namespace pc::door_sys {

inline constexpr int kMinLineCount = 20;
inline constexpr int kLongFormLineCount = 52;
inline constexpr int kPortLine = 1;
inline constexpr drop::NumberField kNode{4, "node", 0, 65535, "0 to 65535"};
inline constexpr int kNameLine = 10;
inline constexpr int kMinutesLeftLine = 19;
inline constexpr int kGraphicsLine = 20;
inline constexpr int kAliasLine = 36;

struct DropFile {
    int port = 0; // 0: local
    int node = 0;
    drop::Text name;
    drop::Text alias;
    long minutesLeft = 0; // at most drop::kMinutesPerDay
    int emulation = 0;    // as DOOR32.SYS numbers it: 0 ASCII, 1 ANSI
};

// False and the failure when a line is missing or a field does not read.
bool Parse(std::string_view text, DropFile& file, drop::Failure& failure);

} // namespace pc::door_sys
