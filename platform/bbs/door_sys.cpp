// DOOR.SYS: the lines the run needs into the fixed fields; the rest is not looked at.
#include "door_sys.h"

#include <array>

namespace pc::door_sys {

namespace {

inline constexpr int kEmulationAscii = 0;
inline constexpr int kEmulationAnsi = 1;

// GR is ANSI; NG and 7E (7-bit, even parity) are plain ASCII.
bool ReadGraphics(std::string_view line, int& emulation, drop::Failure& failure) {
    drop::Text mode;
    drop::CopyText(line, mode);
    const std::string_view text = mode.View();
    if (text == "GR" || text == "gr") {
        emulation = kEmulationAnsi;
        return true;
    }
    if (text == "NG" || text == "ng" || text == "7E" || text == "7e") {
        emulation = kEmulationAscii;
        return true;
    }
    failure = {.line = kGraphicsLine,
               .field = "graphics mode",
               .reason = "not a graphics mode",
               .range = "GR, NG or 7E",
               .value = line};
    return false;
}

} // namespace

bool Parse(std::string_view text, DropFile& file, drop::Failure& failure) {
    std::array<std::string_view, kLongFormLineCount> lines{};
    const int count = drop::SplitLines(text, lines);
    if (count < kMinLineCount) {
        failure = drop::TooShort("fewer than 20 lines");
        return false;
    }
    long node = 0;
    if (!drop::ReadPort(lines, kPortLine, file.port, failure) ||
        !drop::ReadField(lines, kNode, node, failure) ||
        !drop::ReadMinutes(lines, kMinutesLeftLine, file.minutesLeft, failure) ||
        !ReadGraphics(lines[kGraphicsLine - 1], file.emulation, failure))
        return false;
    file.node = static_cast<int>(node);
    drop::CopyText(lines[kNameLine - 1], file.name);
    file.alias = file.name;
    if (count == kLongFormLineCount) drop::CopyText(lines[kAliasLine - 1], file.alias);
    if (file.alias.View().empty()) file.alias = file.name;
    return true;
}

} // namespace pc::door_sys
