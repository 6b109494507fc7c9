// What the three drop-file readers (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF) share: lines of text
// with CR LF or LF ends, numbers read with ranges, names cut to a fixed size and stripped of
// control bytes (they end up in a log line), the COM port a line names, and the failure that
// says which line did not read. Pure: text in, fields out.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace pc::drop {

inline constexpr std::size_t kMaxTextBytes = 64;
inline constexpr long kMinutesPerDay = 24 * 60;
inline constexpr long kMaxMinutes = 2147483647;
inline constexpr const char* kMinutesRange = "0 to 2147483647";
inline constexpr int kMaxPort = 255;

struct Text {
    std::array<char, kMaxTextBytes + 1> bytes{};
    std::string_view View() const { return bytes.data(); }
};

// A number on a line of its own, with the range it must be in and that range as shown.
struct NumberField {
    int line; // 1-based
    const char* name;
    long low;
    long high;
    const char* range;
};

// Why a drop file was refused: the line (1-based; 0 for the file as a whole), its field, what
// is wrong, the range or forms it must have, and the line's text as read.
struct Failure {
    int line = 0;
    const char* field = "";
    const char* reason = "";
    const char* range = "";
    std::string_view value;
};

// Splits text into up to lines.size() lines; returns how many it found.
int SplitLines(std::string_view text, std::span<std::string_view> lines);
// Reads lines[field.line - 1] as a number in the field's range; false and the failure if not.
bool ReadField(std::span<const std::string_view> lines, const NumberField& field, long& value,
               Failure& failure);
// Minutes left as a field of the given line; more than a day counts as a day, as board
// software writes a large number for "unlimited".
bool ReadMinutes(std::span<const std::string_view> lines, int line, long& minutes,
                 Failure& failure);
// "COMn" with an optional ":" (letters in any case), n 0 to kMaxPort; 0 is a local caller.
bool ReadPort(std::span<const std::string_view> lines, int line, int& port, Failure& failure);
// A number that nothing depends on: fallback when it does not read.
long Lenient(std::string_view line, long fallback);
// The text of a line, trimmed, cut to kMaxTextBytes and stripped of control bytes.
void CopyText(std::string_view line, Text& text);
// The failure of a file with fewer lines than it needs; reason is a literal.
Failure TooShort(const char* reason);

} // namespace pc::drop
