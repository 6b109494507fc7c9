// The log line of a caller's run: the program's name from the settings, never a fixed one,
// then node, alias, form and how the run ended; cut to the caller's buffer, never past it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/bbs/bbs_host.h"

namespace pc {
namespace {

TEST(RunLog, ProgramNameNodeAliasFormAndHowItEnded) {
    BbsSettings settings;
    settings.program = "formgen";
    settings.node = 3;
    std::snprintf(settings.alias, sizeof settings.alias, "%s", "Quill");
    struct Case {
        const char* form;
        RunEnd end;
        int signal;
        std::string_view line;
    };
    const Case cases[] = {
        {"QUILL.APP", RunEnd::Finished, 0, "formgen: node 3, alias Quill, form QUILL.APP, saved\n"},
        {"QUILL.APP", RunEnd::Signal, SIGTERM,
         "formgen: node 3, alias Quill, form QUILL.APP, not saved (ended by a signal 15)\n"},
        {nullptr, RunEnd::Idle, 0,
         "formgen: node 3, alias Quill, form -, not saved (no key for the idle time)\n"},
        {"", RunEnd::HungUp, 0,
         "formgen: node 3, alias Quill, form -, not saved (the caller hung up)\n"},
    };
    for (const Case& c : cases) {
        char out[256];
        std::memset(out, '#', sizeof out);
        const std::size_t size = FormatRunLog(settings, c.form, c.end, c.signal, out, sizeof out);
        EXPECT_EQ(std::string_view(out, size), c.line);
    }
    // A buffer too small keeps what fits and nothing past it.
    char small[12];
    std::memset(small, '#', sizeof small);
    const std::size_t size = FormatRunLog(settings, "QUILL.APP", RunEnd::Finished, 0, small, 8);
    EXPECT_LE(size, 8u);
    EXPECT_EQ(std::string_view(small, 7), "formgen");
    EXPECT_EQ(std::string_view(small + 8, 4), "####");
}

} // namespace
} // namespace pc
