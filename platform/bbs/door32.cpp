// DOOR32.SYS: line by line into the fixed fields.
#include "door32.h"

#include <algorithm>
#include <charconv>

namespace pc::door32 {

namespace {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr unsigned char kFirstPrintable = 0x20;
inline constexpr unsigned char kDelete = 0x7F;

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

bool ReadNumber(std::string_view line, long low, long high, long& value) {
    line = Trimmed(line);
    if (line.empty()) return false;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    return error == std::errc() && end == line.data() + line.size() && value >= low &&
           value <= high;
}

// A number the run does not depend on: 0 when it does not read.
long Lenient(std::string_view line, long fallback) {
    long value = 0;
    return ReadNumber(line, 0, 1L << 30, value) ? value : fallback;
}

} // namespace

int SplitLines(std::string_view text, std::span<std::string_view> lines) {
    std::size_t count = 0;
    while (count < lines.size() && !text.empty()) {
        const std::size_t end = text.find(kLineFeed);
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
        lines[count++] = line;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return static_cast<int>(count);
}

bool ReadField(std::span<const std::string_view> lines, const NumberField& field, long& value,
               Failure& failure) {
    const std::string_view line = lines[static_cast<std::size_t>(field.line - 1)];
    long number = 0;
    const std::string_view digits = Trimmed(line);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const bool read = !digits.empty() && end == digits.data() + digits.size() &&
                      (error == std::errc() || error == std::errc::result_out_of_range);
    if (read && error == std::errc() && number >= field.low && number <= field.high) {
        value = number;
        return true;
    }
    failure = {.line = field.line,
               .field = field.name,
               .reason = read ? "out of range" : "not a number",
               .range = field.range,
               .value = line};
    return false;
}

void CopyText(std::string_view line, Text& text) {
    line = Trimmed(line);
    std::size_t size = 0;
    for (const char byte : line) {
        const auto value = static_cast<unsigned char>(byte);
        if (size == kMaxTextBytes) break;
        if (value < kFirstPrintable || value == kDelete) continue;
        text.bytes[size++] = byte;
    }
    text.bytes[size] = 0;
}

bool Parse(std::string_view text, DropFile& drop, Failure& failure) {
    std::array<std::string_view, kLineCount> lines{};
    if (SplitLines(text, lines) < kLineCount) {
        failure = {
            .line = 0, .field = "", .reason = "fewer than 11 lines", .range = "", .value = {}};
        return false;
    }
    long commType = 0;
    long handle = 0;
    long node = 0;
    if (!ReadField(lines, kCommType, commType, failure) ||
        !ReadField(lines, kHandle, handle, failure) ||
        !ReadField(lines, kMinutesLeft, drop.minutesLeft, failure) ||
        !ReadField(lines, kNode, node, failure))
        return false;
    drop.commType = static_cast<CommType>(commType);
    drop.handle = static_cast<int>(handle);
    drop.minutesLeft = std::min(drop.minutesLeft, kMinutesPerDay);
    drop.node = static_cast<int>(node);
    drop.baudRate = Lenient(lines[2], 0);
    CopyText(lines[3], drop.bbsName);
    drop.userRecord = Lenient(lines[4], 0);
    CopyText(lines[5], drop.realName);
    CopyText(lines[6], drop.alias);
    drop.securityLevel = Lenient(lines[7], 0);
    const long emulation = Lenient(lines[9], 1);
    drop.emulation = static_cast<int>(emulation <= 9 ? emulation : 1);
    return true;
}

} // namespace pc::door32
