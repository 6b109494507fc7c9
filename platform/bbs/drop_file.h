// Which drop file a door was given, and what the run takes from it. The kind comes from the
// file's base name (letters in any case): DOOR32.SYS, DOOR.SYS, DORINFO.DEF or DORINFOn.DEF
// (n 1 to 9 or A to Z, nodes 1 to 35). A name that is none of these is told by its content:
// a first line COMn or COMn: is DOOR.SYS, a fourth line COMn is DORINFO (node 1), anything
// else is read as DOOR32.SYS. Each kind is then read by its own parser.
//
// Pure: the path and the text in, the caller out.
#pragma once

#include <string_view>

#include "drop_text.h"

namespace pc::drop {

enum class Kind { Door32, DoorSys, Dorinfo };

inline constexpr int kEmulationAscii = 0; // Caller::emulation of a plain ASCII terminal

struct Caller {
    Kind kind = Kind::Door32;
    bool socket = false; // DOOR32.SYS comm type 2: handle is the connection
    int handle = -1;
    int node = 0;
    Text alias;
    long minutesLeft = 0; // at most kMinutesPerDay
    int emulation = 0;    // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
};

// The kind, and for DORINFO the node its name gives.
Kind KindOf(std::string_view path, std::string_view text, int& node);

// False and the failure when the file does not read as its kind.
bool Read(std::string_view path, std::string_view text, Caller& caller, Failure& failure);

} // namespace pc::drop
