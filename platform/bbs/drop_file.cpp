// The drop file's kind from its name or content, then its parser, then the caller.
#include "drop_file.h"

#include <array>

#include "door32.h"
#include "door_sys.h"
#include "dorinfo.h"

namespace pc::drop {

namespace {

inline constexpr char kCaseBit = 0x20;
inline constexpr int kFirstLetterNode = 10; // DORINFOA.DEF

bool SameLetters(std::string_view name, std::string_view upper) {
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c =
            name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] & ~kCaseBit) : name[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// DORINFOn.DEF: n is 1-9 or A-Z (any case); 0 when the name is not one.
int DorinfoNode(std::string_view name) {
    constexpr std::string_view kStem = "DORINFO";
    constexpr std::string_view kExtension = ".DEF";
    if (name.size() != kStem.size() + 1 + kExtension.size() ||
        !SameLetters(name.substr(0, kStem.size()), kStem) ||
        !SameLetters(name.substr(kStem.size() + 1), kExtension))
        return 0;
    const char n = name[kStem.size()];
    if (n >= '1' && n <= '9') return n - '0';
    const char upper = n >= 'a' && n <= 'z' ? static_cast<char>(n & ~kCaseBit) : n;
    return upper >= 'A' && upper <= 'Z' ? kFirstLetterNode + (upper - 'A') : 0;
}

bool NamesPort(std::span<const std::string_view> lines, int line) {
    int port = 0;
    Failure ignored;
    return ReadPort(lines, line, port, ignored);
}

Kind KindOfContent(std::string_view text) {
    std::array<std::string_view, dorinfo::kPortLine> lines{};
    const int count = SplitLines(text, lines);
    if (count >= door_sys::kPortLine && NamesPort(lines, door_sys::kPortLine)) return Kind::DoorSys;
    if (count >= dorinfo::kPortLine && NamesPort(lines, dorinfo::kPortLine)) return Kind::Dorinfo;
    return Kind::Door32;
}

bool ReadDoor32(std::string_view text, Caller& caller, Failure& failure) {
    door32::DropFile file;
    if (!door32::Parse(text, file, failure)) return false;
    caller.socket = file.commType == door32::CommType::Telnet;
    caller.handle = file.handle;
    caller.node = file.node;
    caller.alias = file.alias;
    caller.minutesLeft = file.minutesLeft;
    caller.emulation = file.emulation;
    return true;
}

bool ReadDoorSys(std::string_view text, Caller& caller, Failure& failure) {
    door_sys::DropFile file;
    if (!door_sys::Parse(text, file, failure)) return false;
    caller.node = file.node;
    caller.alias = file.alias;
    caller.minutesLeft = file.minutesLeft;
    caller.emulation = file.emulation;
    return true;
}

bool ReadDorinfo(std::string_view text, int node, Caller& caller, Failure& failure) {
    dorinfo::DropFile file;
    if (!dorinfo::Parse(text, node, file, failure)) return false;
    caller.node = file.node;
    caller.alias = file.alias;
    caller.minutesLeft = file.minutesLeft;
    caller.emulation = file.emulation;
    return true;
}

} // namespace

Kind KindOf(std::string_view path, std::string_view text, int& node) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    node = 1;
    if (SameLetters(name, "DOOR32.SYS")) return Kind::Door32;
    if (SameLetters(name, "DOOR.SYS")) return Kind::DoorSys;
    if (SameLetters(name, "DORINFO.DEF")) return Kind::Dorinfo;
    const int named = DorinfoNode(name);
    if (named > 0) {
        node = named;
        return Kind::Dorinfo;
    }
    return KindOfContent(text);
}

bool Read(std::string_view path, std::string_view text, Caller& caller, Failure& failure) {
    int node = 1;
    caller.kind = KindOf(path, text, node);
    switch (caller.kind) {
    case Kind::DoorSys:
        return ReadDoorSys(text, caller, failure);
    case Kind::Dorinfo:
        return ReadDorinfo(text, node, caller, failure);
    case Kind::Door32:
        break;
    }
    return ReadDoor32(text, caller, failure);
}

} // namespace pc::drop
