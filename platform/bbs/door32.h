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
// control bytes, since they end up in a log line.
#pragma once

#include <array>
#include <string_view>

namespace pc::door32 {

enum class CommType { Local = 0, Serial = 1, Telnet = 2 };

inline constexpr std::size_t kMaxTextBytes = 64;
inline constexpr int kLineCount = 11;

struct Text {
    std::array<char, kMaxTextBytes + 1> bytes{};
    std::string_view View() const { return bytes.data(); }
};

struct DropFile {
    CommType commType = CommType::Local;
    int handle = -1;
    long baudRate = 0;
    Text bbsName;
    long userRecord = 0;
    Text realName;
    Text alias;
    long securityLevel = 0;
    long minutesLeft = 0;
    int emulation = 0;
    int node = 0;
};

// False and a reason when a line is missing or a number does not read.
bool Parse(std::string_view text, DropFile& drop, const char*& reason);

} // namespace pc::door32
