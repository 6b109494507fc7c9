// DOOR32.SYS: line by line into the fixed fields.
#include "door32.h"

namespace pc::door32 {

using drop::CopyText;
using drop::Lenient;
using drop::ReadField;

bool Parse(std::string_view text, DropFile& file, Failure& failure) {
    std::array<std::string_view, kLineCount> lines{};
    if (drop::SplitLines(text, lines) < kLineCount) {
        failure = drop::TooShort("fewer than 11 lines");
        return false;
    }
    long commType = 0;
    long handle = 0;
    long node = 0;
    if (!ReadField(lines, kCommType, commType, failure) ||
        !ReadField(lines, kHandle, handle, failure) ||
        !drop::ReadMinutes(lines, kMinutesLeftLine, file.minutesLeft, failure) ||
        !ReadField(lines, kNode, node, failure))
        return false;
    file.commType = static_cast<CommType>(commType);
    file.handle = static_cast<int>(handle);
    file.node = static_cast<int>(node);
    file.baudRate = Lenient(lines[2], 0);
    CopyText(lines[3], file.bbsName);
    file.userRecord = Lenient(lines[4], 0);
    CopyText(lines[5], file.realName);
    CopyText(lines[6], file.alias);
    file.securityLevel = Lenient(lines[7], 0);
    const long emulation = Lenient(lines[9], 1);
    file.emulation = static_cast<int>(emulation <= 9 ? emulation : 1);
    return true;
}

} // namespace pc::door32
