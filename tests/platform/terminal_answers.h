// What a host sent a pseudo-terminal, searched as bytes, and what a terminal answers to the
// hosts' DECRQM query for synchronized updates (the pty never answers by itself): for the
// tests of what each terminal is sent by its abilities.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc::test {

// What a terminal that has mode 2026 answers to the query (reset: not in an update now).
inline constexpr std::string_view kSynchronizedUpdatesAnswer = "\x1b[?2026;2$y";

// How often part occurs in text from `from` on.
inline std::size_t Count(const std::string& text, std::string_view part, std::size_t from = 0) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part, from); at != std::string::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

inline bool Holds(const std::string& text, std::string_view part, std::size_t from = 0) {
    return text.find(part, from) != std::string::npos;
}

} // namespace pc::test
