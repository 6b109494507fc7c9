// The option reader: a table walk per argument, no allocation beyond the error text.
#include "command_line.h"

#include <cstdio>
#include <cstdlib>

#include "utf8.h"

namespace pc::cli {

namespace {

inline constexpr char kHexDigits[] = "0123456789abcdef";
inline constexpr unsigned char kFirstPrintable = 0x20;
inline constexpr unsigned char kDelete = 0x7F;
inline constexpr char32_t kFirstPrintableC1 = 0xA0; // past the C1 controls

// The name must match in full and in case: abbreviations are not accepted, and nullptr means no
// entry has it.
const Option* FindLong(std::span<const Option> options, std::string_view name) {
    for (const Option& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

const Option* FindShort(std::span<const Option> options, char name) {
    for (const Option& option : options)
        if (option.shortName != 0 && option.shortName == name) return &option;
    return nullptr;
}

// Length of the well-formed UTF-8 character at text[0] that is no C1 control, or 0. U+0080-
// U+009F are the C1 controls: shown escaped like the C0 ones.
std::size_t Utf8Length(std::string_view text) {
    const Utf8Character character = DecodeUtf8(text);
    return character.codePoint >= kFirstPrintableC1 ? character.size : 0;
}

} // namespace

Reader::Reader(int argc, char** argv, std::span<const Option> options)
    : argc_(argc), argv_(argv), options_(options) {}

bool Reader::Next() {
    name = {};
    value = {};
    if (next_ >= argc_ || !error.empty()) return false;
    const std::string_view argument = argv_[next_++];
    if (!optionsEnded_ && argument == "--") {
        optionsEnded_ = true;
        return Next();
    }
    const bool isLong = !optionsEnded_ && argument.size() > 2 && argument.starts_with("--");
    const bool isShort = !optionsEnded_ && !isLong && argument.size() == 2 && argument[0] == '-' &&
                         argument[1] != '-';
    if (!isLong && !isShort && takesOperands) {
        id = kOperandId;
        value = argument;
        return true;
    }
    if (!isLong && !isShort) {
        error = "unexpected argument '" + Printable(argument) + "'";
        return false;
    }
    std::string_view given = isLong ? argument.substr(2) : argument.substr(1);
    std::string_view inlineValue;
    bool hasInlineValue = false;
    if (isLong) {
        const std::size_t equals = given.find('=');
        if (equals != std::string_view::npos) {
            inlineValue = given.substr(equals + 1);
            given = given.substr(0, equals);
            hasInlineValue = true;
        }
    }
    const Option* option = isLong ? FindLong(options_, given) : FindShort(options_, given[0]);
    if (option == nullptr) {
        error = "unknown option '" + Printable(argument) + "'";
        return false;
    }
    id = option->id;
    name = option->name;
    const std::string shown =
        isLong ? "--" + std::string(option->name) : std::string("-") + option->shortName;
    if (!option->takesValue) {
        if (hasInlineValue) {
            error = "option '" + shown + "' takes no value: '" + Printable(argument) + "'";
            return false;
        }
        return true;
    }
    if (hasInlineValue) {
        value = inlineValue;
        return true;
    }
    if (next_ >= argc_) {
        error = "option '" + shown + "' needs a value";
        return false;
    }
    value = argv_[next_++];
    return true;
}

std::string Printable(std::string_view argument) {
    std::string shown;
    while (!argument.empty()) {
        const auto byte = static_cast<unsigned char>(argument[0]);
        std::size_t length = 1;
        if (byte >= kFirstPrintable && byte < kDelete) {
            shown += argument[0];
        } else if (byte > kDelete && (length = Utf8Length(argument)) > 0) {
            shown.append(argument.substr(0, length));
        } else {
            // Utf8Length may have left 0 here, which would keep the loop on this byte for ever.
            // One byte is consumed instead: C2 9B becomes "\xc2", then "\x9b".
            length = 1;
            shown += "\\x";
            shown += kHexDigits[byte >> 4];
            shown += kHexDigits[byte & 0x0F];
        }
        argument.remove_prefix(length);
    }
    return shown;
}

std::string ValueError(std::string_view rule, std::string_view value) {
    std::string error(rule);
    error += value.empty() ? ", not an empty value" : ", not '" + Printable(value) + "'";
    return error;
}

void ExitWithText(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing before the exit lets a failed flush turn the status into 1.
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

void ReportUsageError(std::string_view program, std::string_view message) {
    // The precision arguments are needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help' for more information.\n",
                 static_cast<int>(program.size()), program.data(), static_cast<int>(message.size()),
                 message.data(), static_cast<int>(program.size()), program.data());
}

} // namespace pc::cli
