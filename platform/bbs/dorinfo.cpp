// DORINFOn.DEF: the lines the run needs into the fixed fields; the rest is not looked at.
#include "dorinfo.h"

#include <array>
#include <cstdio>

namespace pc::dorinfo {

bool Parse(std::string_view text, int node, DropFile& file, drop::Failure& failure) {
    std::array<std::string_view, kMinLineCount> lines{};
    if (drop::SplitLines(text, lines) < kMinLineCount) {
        failure = drop::TooShort("fewer than 12 lines");
        return false;
    }
    long emulation = 0;
    if (!drop::ReadPort(lines, kPortLine, file.port, failure) ||
        !drop::ReadField(lines, kEmulation, emulation, failure) ||
        !drop::ReadMinutes(lines, kMinutesLeftLine, file.minutesLeft, failure))
        return false;
    file.node = node;
    file.emulation = static_cast<int>(emulation);
    drop::CopyText(lines[kFirstNameLine - 1], file.firstName);
    drop::CopyText(lines[kLastNameLine - 1], file.lastName);
    const std::string_view first = file.firstName.View();
    const std::string_view last = file.lastName.View();
    const char* gap = first.empty() || last.empty() ? "" : " ";
    std::snprintf(file.alias.bytes.data(), file.alias.bytes.size(), "%s%s%s", first.data(), gap,
                  last.data());
    return true;
}

} // namespace pc::dorinfo
