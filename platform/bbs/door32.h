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
// with ranges (kCommType, kHandle, kMinutesLeft, kNode); one that does not read is a Failure
// naming its line. Minutes left above a day count as a day: board software writes a large
// number for "unlimited".
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace pc::door32 {

enum class CommType { Local = 0, Serial = 1, Telnet = 2 };

inline constexpr std::size_t kMaxTextBytes = 64;
inline constexpr int kLineCount = 11;
inline constexpr long kMinutesPerDay = 24 * 60;

// A number on a line of its own, with the range it must be in and that range as shown.
struct NumberField {
    int line; // 1-based
    const char* name;
    long low;
    long high;
    const char* range;
};

inline constexpr NumberField kCommType{1, "comm type", 0, 2, "0, 1 or 2"};
inline constexpr NumberField kHandle{2, "comm handle", 0, 65535, "0 to 65535"};
inline constexpr NumberField kMinutesLeft{9, "minutes left", 0, 2147483647, "0 to 2147483647"};
inline constexpr NumberField kNode{11, "node", 0, 65535, "0 to 65535"};

// Why a drop file was refused: the line (1-based; 0 for the file as a whole), its field, what
// is wrong and the line's text as read.
struct Failure {
    int line = 0;
    const char* field = "";
    const char* reason = "";
    const char* range = "";
    std::string_view value;
};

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
    long minutesLeft = 0; // at most kMinutesPerDay
    int emulation = 0;
    int node = 0;
};

// Splits text into up to lines.size() lines (CR LF or LF ends); returns how many it found.
int SplitLines(std::string_view text, std::span<std::string_view> lines);
// Reads lines[field.line - 1] as a number in the field's range; false and the failure if not.
bool ReadField(std::span<const std::string_view> lines, const NumberField& field, long& value,
               Failure& failure);
// The text of a line, trimmed, cut to kMaxTextBytes and stripped of control bytes.
void CopyText(std::string_view line, Text& text);

// False and the failure when a line is missing or a number does not read.
bool Parse(std::string_view text, DropFile& drop, Failure& failure);

} // namespace pc::door32
