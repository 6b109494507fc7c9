// A board's message into the scroller's counted string: the file holds exactly what scrolls,
// its closing blanks the gap before the message comes round again. Bytes 32-126 are taken as
// they are; a UTF-8 character is taken when it stands for one of them (the table below).
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "adintro/board_assets.h"
#include "platform/kit/utf8.h"

namespace adintro {

namespace {

inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::uint8_t kFirstNonAscii = 0x80;

// Characters that stand for one of codes 32-126: a run of code points, the code of the first.
struct Stand {
    char32_t first;
    char32_t last;
    std::uint8_t code; // of `first`; the run's codes rise with it when `rises`
    bool rises;
};

inline constexpr Stand kStands[] = {
    {0x00A0, 0x00A0, ' ', false},                                 // no-break space
    {0x2000, 0x200A, ' ', false},                                 // the typographic spaces
    {0x202F, 0x202F, ' ', false},                                 // narrow no-break space
    {0x205F, 0x205F, ' ', false},                                 // medium mathematical space
    {0x3000, 0x3000, ' ', false},                                 // ideographic space
    {0x2010, 0x2015, '-', false},                                 // hyphens and dashes
    {0x2212, 0x2212, '-', false},                                 // minus sign
    {0x2018, 0x201B, '\'', false}, {0x2032, 0x2032, '\'', false}, // prime
    {0x201C, 0x201F, '"', false},  {0x2033, 0x2033, '"', false},  // double prime
    {0x2024, 0x2024, '.', false},                                 // one dot leader
    {0x2039, 0x2039, '<', false},  {0x203A, 0x203A, '>', false},
    {0xFF01, 0xFF5E, '!', true}, // full-width forms of 33-126
};

// The code a character stands for, or 0.
std::uint8_t StandsFor(char32_t codePoint) {
    for (const Stand& stand : kStands) {
        if (codePoint < stand.first || codePoint > stand.last) continue;
        return static_cast<std::uint8_t>(stand.code + (stand.rises ? codePoint - stand.first : 0));
    }
    return 0;
}

std::string CodePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

std::string ControlName(std::uint8_t byte) {
    if (byte == kLineFeed || byte == kCarriageReturn) return "a line end: the message is one line";
    char name[64];
    std::snprintf(name, sizeof name, "control byte %u: only codes 32-126 scroll", byte);
    return name;
}

std::string At(std::size_t offset, int character, const std::string& reason) {
    return "byte " + std::to_string(offset) + " (character " + std::to_string(character) +
           "): " + reason;
}

// The file's text without one closing line end (LF or CR LF).
std::string_view MessageText(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.ends_with(kLineFeed)) {
        text.remove_suffix(1);
        if (text.ends_with(kCarriageReturn)) text.remove_suffix(1);
    }
    return text;
}

struct Taken {
    std::uint8_t code = 0;
    std::size_t size = 1; // bytes of the file
    std::string reason;   // not empty: refused
};

// The character at `at`: one byte of 32-126, or a UTF-8 character that stands for one.
Taken TakeCharacter(std::string_view text, std::size_t at) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < kFirstNonAscii) {
        if (byte < kFirstPrintable || byte > kLastPrintable) return {0, 1, ControlName(byte)};
        return {byte, 1, {}};
    }
    const pc::Utf8Character decoded = pc::DecodeUtf8(text.substr(at));
    if (decoded.size == 0) return {0, 1, "not UTF-8"};
    const std::uint8_t code = StandsFor(decoded.codePoint);
    if (code == 0)
        return {0, decoded.size,
                CodePointName(decoded.codePoint) +
                    " is none of the scroller's characters (32-126)"};
    return {code, decoded.size, {}};
}

} // namespace

bool ReadMessage(std::span<const std::uint8_t> bytes, CountedMessage& message, std::string& error) {
    error.clear();
    const std::string_view text = MessageText(bytes);
    CountedMessage counted{};
    int length = 0;
    for (std::size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
         at < text.size(); ++length) {
        const int character = length + 1;
        const Taken taken = TakeCharacter(text, at);
        if (!taken.reason.empty()) {
            error = At(at, character, taken.reason);
            return false;
        }
        if (length == kMaxMessageLength) {
            error = At(at, character, "the message holds at most 255 characters");
            return false;
        }
        counted[static_cast<std::size_t>(character)] = taken.code;
        at += taken.size;
    }
    if (length == 0) {
        error = At(0, 1, "no characters to scroll");
        return false;
    }
    counted[0] = static_cast<std::uint8_t>(length);
    message = counted;
    return true;
}

} // namespace adintro
