// DORINFOn.DEF: the lines the run needs into the fixed fields; the rest is not looked at.
#include "dorinfo.h"

#include <array>
#include <initializer_list>

namespace pc::dorinfo {

namespace {

// "first last" (or the one that is there), cut to the alias's size.
void JoinNames(std::string_view first, std::string_view last, drop::Text& alias) {
    const std::string_view gap = first.empty() || last.empty() ? "" : " ";
    std::size_t size = 0;
    for (const std::string_view part : {first, gap, last})
        for (const char byte : part)
            if (size < drop::kMaxTextBytes) alias.bytes[size++] = byte;
    alias.bytes[size] = 0;
}

} // namespace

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
    JoinNames(file.firstName.View(), file.lastName.View(), file.alias);
    return true;
}

} // namespace pc::dorinfo
