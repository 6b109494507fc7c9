// The drop-file readers' shared steps: lines, ranged numbers, ports, names.
#include "drop_text.h"

#include <algorithm>
#include <charconv>

namespace pc::drop {

namespace {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr unsigned char kFirstPrintable = 0x20;
inline constexpr unsigned char kDelete = 0x7F;
inline constexpr char kCaseBit = 0x20;

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// Decimal digits and nothing else; outOfRange when they do not fit a long.
bool ReadDigits(std::string_view digits, long& value, bool& outOfRange) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    outOfRange = error == std::errc::result_out_of_range;
    return !digits.empty() && end == digits.data() + digits.size() &&
           (error == std::errc() || outOfRange);
}

Failure Refusal(int line, const char* field, const char* reason, const char* range,
                std::string_view value) {
    return {.line = line, .field = field, .reason = reason, .range = range, .value = value};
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
    bool outOfRange = false;
    const bool read = ReadDigits(Trimmed(line), number, outOfRange);
    if (read && !outOfRange && number >= field.low && number <= field.high) {
        value = number;
        return true;
    }
    failure =
        Refusal(field.line, field.name, read ? "out of range" : "not a number", field.range, line);
    return false;
}

bool ReadMinutes(std::span<const std::string_view> lines, int line, long& minutes,
                 Failure& failure) {
    const NumberField field{line, "minutes left", 0, kMaxMinutes, kMinutesRange};
    if (!ReadField(lines, field, minutes, failure)) return false;
    minutes = std::min(minutes, kMinutesPerDay);
    return true;
}

bool ReadPort(std::span<const std::string_view> lines, int line, int& port, Failure& failure) {
    const std::string_view text = lines[static_cast<std::size_t>(line - 1)];
    std::string_view rest = Trimmed(text);
    constexpr std::string_view kCom = "COM";
    bool named = rest.size() > kCom.size();
    for (std::size_t i = 0; named && i < kCom.size(); ++i) named = (rest[i] & ~kCaseBit) == kCom[i];
    if (named) rest.remove_prefix(kCom.size());
    if (!rest.empty() && rest.back() == ':') rest.remove_suffix(1);
    long number = 0;
    bool outOfRange = false;
    if (named && ReadDigits(rest, number, outOfRange) && !outOfRange && number >= 0 &&
        number <= kMaxPort) {
        port = static_cast<int>(number);
        return true;
    }
    failure = Refusal(line, "port", "not a port", "COM0 to COM255", text);
    return false;
}

long Lenient(std::string_view line, long fallback) {
    long value = 0;
    bool outOfRange = false;
    return ReadDigits(Trimmed(line), value, outOfRange) && !outOfRange && value <= (1L << 30)
               ? value
               : fallback;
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

Failure TooShort(const char* reason) {
    return Refusal(0, "", reason, "", {});
}

} // namespace pc::drop
