// The DOOR32.SYS drop file a BBS writes before it starts a door: eleven lines of text, CR LF
// or LF line ends.
//
//   1 comm type: 0 local, 1 serial, 2 telnet
//   2 comm or socket handle (the inherited descriptor)
//   3 baud rate
//   4 BBS software name and version
//   5 user record number
//   6 user's real name
//   7 user's handle (alias)
//   8 security level
//   9 time left, minutes
//  10 emulation: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
//  11 current node number
//
// Parsing is pure: text in, fields out. Names are cut to a fixed size and stripped of
// control bytes, since they end up in a log line. The numbers that steer the run are read
// with ranges (kCommType, kHandle, minutes left, kNode); one that does not read is a Failure
// naming its line. Minutes left above a day count as a day. The other numbers are kept when
// they read and 0 otherwise (emulation: 1).
#pragma once

#include <string_view>

#include "drop_text.h"

namespace pc::door32 {

enum class CommType { Local = 0, Serial = 1, Telnet = 2 };

inline constexpr int kLineCount = 11;

using drop::Failure;
using drop::NumberField;
using drop::Text;

inline constexpr NumberField kCommType{1, "comm type", 0, 2, "0, 1 or 2"};
inline constexpr NumberField kHandle{2, "comm handle", 0, 65535, "0 to 65535"};
inline constexpr int kMinutesLeftLine = 9;
inline constexpr NumberField kNode{11, "node", 0, 65535, "0 to 65535"};

struct DropFile {
    CommType commType = CommType::Local;
    int handle = -1;
    long baudRate = 0;
    Text bbsName;
    long userRecord = 0;
    Text realName;
    Text alias;
    long securityLevel = 0;
    long minutesLeft = 0; // at most drop::kMinutesPerDay
    int emulation = 0;
    int node = 0;
};

// False and the failure when a line is missing or a number does not read.
bool Parse(std::string_view text, DropFile& file, Failure& failure);

} // namespace pc::door32
