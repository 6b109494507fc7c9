// The message reader on any bytes, as a file holds them.
//
// Invariants: a refusal names the byte (within the file) and the character (at most one past
// the 255 that fit) and leaves the message as it was; an accepted message holds 1-255
// characters, each of codes 32-126, and never more than the file's bytes.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "adintro/board_assets.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// "byte N (character M): ..." with N within the file and M from 1 to 256.
void CheckPlace(std::string_view error, std::size_t size) {
    constexpr std::string_view kByte = "byte ";
    constexpr std::string_view kCharacter = " (character ";
    Check(error.starts_with(kByte));
    error.remove_prefix(kByte.size());
    std::size_t offset = 0;
    const auto [offsetEnd, offsetFailed] =
        std::from_chars(error.data(), error.data() + error.size(), offset);
    Check(offsetFailed == std::errc() && offset <= size);
    error.remove_prefix(static_cast<std::size_t>(offsetEnd - error.data()));
    Check(error.starts_with(kCharacter));
    error.remove_prefix(kCharacter.size());
    int character = 0;
    const auto [end, failed] =
        std::from_chars(error.data(), error.data() + error.size(), character);
    Check(failed == std::errc() && character >= 1 && character <= adintro::kMaxMessageLength + 1);
    const std::string_view rest(end, static_cast<std::size_t>(error.data() + error.size() - end));
    Check(rest.starts_with("): "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    adintro::CountedMessage message = adintro::BuiltInMessage;
    std::string error;
    if (!adintro::ReadMessage(std::span(data, size), message, error)) {
        CheckPlace(error, size);
        Check(message == adintro::BuiltInMessage);
        return 0;
    }
    Check(message[0] >= 1 && message[0] <= size);
    for (std::size_t i = 1; i <= message[0]; ++i)
        Check(message[i] >= adintro::kFirstPrintable && message[i] <= adintro::kLastPrintable);
    for (std::size_t i = message[0] + 1u; i < message.size(); ++i) Check(message[i] == 0);
    return 0;
}
