// DOOR32.SYS: line by line into the fixed fields.
#include "door32.h"

#include <charconv>

namespace pc::door32 {

namespace {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr unsigned char kFirstPrintable = 0x20;
inline constexpr unsigned char kDelete = 0x7F;

// The result is a view into the same memory. A carriage return is not trimmed here; Parse() has
// taken it off the line end.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The whole trimmed line must be the number: "12x" and "+5" both fail. On failure value may still
// have changed (12 for "12x"), so callers set their default afterwards.
bool ReadNumber(std::string_view line, long low, long high, long& value) {
    line = Trimmed(line);
    if (line.empty()) return false;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    return error == std::errc() && end == line.data() + line.size() && value >= low &&
           value <= high;
}

void CopyText(std::string_view line, Text& text) {
    line = Trimmed(line);
    std::size_t size = 0;
    for (const char byte : line) {
        const auto value = static_cast<unsigned char>(byte);
        // The limit counts bytes kept, not bytes read, and leaves index kMaxTextBytes for the
        // closing zero.
        if (size == kMaxTextBytes) break;
        // Control bytes are dropped without a replacement; bytes from 0x80 up are kept, which is
        // why the comparison is unsigned.
        if (value < kFirstPrintable || value == kDelete) continue;
        text.bytes[size++] = byte;
    }
    text.bytes[size] = 0;
}

} // namespace

bool Parse(std::string_view text, DropFile& drop, const char*& reason) {
    std::array<std::string_view, kLineCount> lines{};
    int count = 0;
    while (count < kLineCount && !text.empty()) {
        const std::size_t end = text.find(kLineFeed);
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
        lines[static_cast<std::size_t>(count++)] = line;
        // A last line without a line feed still counts, and a closing line feed adds no empty
        // line: "0\r\n5" and "0\r\n5\r\n" both give "0" and "5".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (count < kLineCount) {
        reason = "the drop file has fewer than 11 lines";
        return false;
    }
    long number = 0;
    if (!ReadNumber(lines[0], 0, 2, number)) {
        reason = "line 1 (comm type) is not 0, 1 or 2";
        return false;
    }
    drop.commType = static_cast<CommType>(number);
    // -1 is accepted as a handle; anything lower, or above 1,048,576, is refused.
    if (!ReadNumber(lines[1], -1, 1 << 20, number)) {
        reason = "line 2 (comm handle) is not a number";
        return false;
    }
    drop.handle = static_cast<int>(number);
    if (!ReadNumber(lines[2], 0, 1L << 30, drop.baudRate)) drop.baudRate = 0;
    CopyText(lines[3], drop.bbsName);
    if (!ReadNumber(lines[4], 0, 1L << 30, drop.userRecord)) drop.userRecord = 0;
    CopyText(lines[5], drop.realName);
    CopyText(lines[6], drop.alias);
    if (!ReadNumber(lines[7], 0, 1L << 30, drop.securityLevel)) drop.securityLevel = 0;
    if (!ReadNumber(lines[8], 0, 1L << 30, drop.minutesLeft)) {
        reason = "line 9 (minutes left) is not a number";
        return false;
    }
    // An empty, malformed or out-of-range line gives 1: "12" is read as 12, fails the range and is
    // replaced.
    if (!ReadNumber(lines[9], 0, 9, number)) number = 1;
    drop.emulation = static_cast<int>(number);
    if (!ReadNumber(lines[10], 0, 1 << 20, number)) number = 0;
    drop.node = static_cast<int>(number);
    return true;
}

} // namespace pc::door32
