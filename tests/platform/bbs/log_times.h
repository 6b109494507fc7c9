// The callers' --log file as the tests read it: each line begins with the local time in ISO
// 8601 with its offset and a blank (2027-01-02T08:15:00+00:00 ), which a test cannot know in
// advance; WithoutLogTimes takes it out, so that the rest is compared as a literal.
#pragma once

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>

namespace pc::test {

// The log's text without the time of each line; a line without one is kept whole, marked
// "(no time) ", so that a test sees it.
inline std::string WithoutLogTimes(std::string_view log) {
    static const std::regex kTime(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} ");
    std::string lines;
    while (!log.empty()) {
        const std::size_t end = std::min(log.find('\n'), log.size() - 1) + 1;
        const std::string line(log.substr(0, end));
        log.remove_prefix(end);
        std::smatch time;
        if (std::regex_search(line, time, kTime)) {
            lines += line.substr(static_cast<std::size_t>(time.length(0)));
        } else {
            lines += "(no time) " + line;
        }
    }
    return lines;
}

} // namespace pc::test
