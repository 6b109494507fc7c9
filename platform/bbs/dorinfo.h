// The DORINFOn.DEF drop file: 12 or more lines of text, CR LF or LF line ends. It names a COM
// port, not a handle: the caller is on standard input and output, as board software on Linux
// runs such doors. The node is the n of the file's name (DORINFO.DEF and DORINFO1.DEF are
// node 1), so the reader is given it. The lines read (1-based):
//
//    4 the port: COM0 local, COM1 to COM255 remote (a ":" after it is allowed)
//    7 the caller's first name
//    8 the caller's last name (first and last stand for the alias)
//   10 emulation: 0 ASCII, 1 ANSI, 2 AVATAR
//   12 time left, minutes (more than a day counts as a day)
//
// Parsing is pure: text in, fields out, a Failure naming the line when a field does not read.
#pragma once

#include <string_view>

#include "drop_text.h"

namespace pc::dorinfo {

inline constexpr int kMinLineCount = 12;
inline constexpr int kPortLine = 4;
inline constexpr int kFirstNameLine = 7;
inline constexpr int kLastNameLine = 8;
inline constexpr drop::NumberField kEmulation{10, "emulation", 0, 2, "0, 1 or 2"};
inline constexpr int kMinutesLeftLine = 12;

struct DropFile {
    int port = 0; // 0: local
    int node = 0;
    drop::Text firstName;
    drop::Text lastName;
    drop::Text alias;     // "first last", or the first name alone
    long minutesLeft = 0; // at most drop::kMinutesPerDay
    int emulation = 0;    // 0 ASCII, 1 ANSI, 2 AVATAR, as DOOR32.SYS numbers them
};

// False and the failure when a line is missing or a field does not read.
bool Parse(std::string_view text, int node, DropFile& file, drop::Failure& failure);

} // namespace pc::dorinfo
