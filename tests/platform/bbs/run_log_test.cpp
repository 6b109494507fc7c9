// The log line of a caller's run: the program's name from the settings, never a fixed one,
// then node, alias, form and how the run ended; the time first only when one is given (the
// --log file); alias and form quoted with every byte a script could misread written as \xNN;
// cut to the caller's buffer, never past it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/bbs/bbs_host.h"

namespace pc {
namespace {

BbsSettings QuillOnNodeThree() {
    BbsSettings settings;
    settings.program = "formgen";
    settings.node = 3;
    std::snprintf(settings.alias, sizeof settings.alias, "%s", "Quill");
    return settings;
}

std::string Format(const BbsSettings& settings, const WallTime* time, const char* form, RunEnd end,
                   int signal = 0) {
    char out[2048];
    std::memset(out, '#', sizeof out);
    const std::size_t size = FormatRunLog(settings, time, form, end, signal, out, sizeof out);
    return std::string(out, size);
}

// The line with each quoted field (no quote inside, by the format) made a bare Q.
std::string WithoutQuotedFields(std::string_view line) {
    std::string fields;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            if (!quoted) fields += 'Q';
            quoted = !quoted;
        } else if (!quoted) {
            fields += c;
        }
    }
    return fields;
}

TEST(RunLog, ProgramNameNodeAliasFormAndHowItEnded) {
    const BbsSettings settings = QuillOnNodeThree();
    struct Case {
        const char* form;
        RunEnd end;
        int signal;
        std::string_view line;
    };
    const Case cases[] = {
        {"/srv/forms/QUILL.APP", RunEnd::Finished, 0,
         "formgen: node 3, alias \"Quill\", form \"/srv/forms/QUILL.APP\", saved\n"},
        {"QUILL.APP", RunEnd::Signal, SIGTERM,
         "formgen: node 3, alias \"Quill\", form \"QUILL.APP\", not saved (ended by a signal "
         "15)\n"},
        {nullptr, RunEnd::Idle, 0,
         "formgen: node 3, alias \"Quill\", form -, not saved (no key for the idle time)\n"},
        {"", RunEnd::HungUp, 0,
         "formgen: node 3, alias \"Quill\", form -, not saved (the caller hung up)\n"},
        {"Q.APP", RunEnd::TimeUsedUp, 0,
         "formgen: node 3, alias \"Quill\", form \"Q.APP\", not saved (the time left ran out)\n"},
        {"Q.APP", RunEnd::NotSaved, 0,
         "formgen: node 3, alias \"Quill\", form \"Q.APP\", not saved (the form could not be "
         "written)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(settings, nullptr, c.form, c.end, c.signal), c.line);
    BbsSettings unknown = settings;
    unknown.node = -1;
    unknown.alias[0] = 0;
    EXPECT_EQ(Format(unknown, nullptr, "Q.APP", RunEnd::Finished),
              "formgen: node -, alias -, form \"Q.APP\", saved\n");
}

// Whatever a caller or a drop file puts into the alias or the form's name, the line keeps one
// field per field, no quote or separator of its own and no control byte.
TEST(RunLog, HostileAliasesAndFormNamesStayInsideTheirQuotes) {
    std::string longAlias;
    for (int i = 0; i < kMaxAliasBytes; ++i) longAlias += static_cast<char>('A' + i % 26);
    std::string longQuoted;
    for (int i = 0; i < kMaxAliasBytes; ++i) longQuoted += static_cast<char>('A' + i % 26);
    struct Case {
        std::string alias;
        const char* form;
        std::string aliasField;
        std::string_view formField;
    };
    const Case cases[] = {
        {"Q\x9b"
         "2J",
         "A.APP", "\"Q\\x9B2J\"", "\"A.APP\""}, // C1 CSI as one byte
        {"Q\xc2\x9b"
         "2J",
         "A.APP", "\"Q\\xC2\\x9B2J\"", "\"A.APP\""},                  // C1 CSI in UTF-8
        {"say \"hi\"", "A.APP", "\"say \\x22hi\\x22\"", "\"A.APP\""}, // the quote
        {"back\\slash", "A\\B.APP", "\"back\\x5Cslash\"", "\"A\\x5CB.APP\""},
        {"x, form X, saved", "A.APP", "\"x, form X, saved\"", "\"A.APP\""},
        {"del\x7f", "\x1b[2J", "\"del\\x7F\"", "\"\\x1B[2J\""}, // DEL, ESC
        {"\t\r\n", "A\x01.APP", "\"\\x09\\x0D\\x0A\"", "\"A\\x01.APP\""},
        {longAlias, "A.APP", "\"" + longQuoted + "\"", "\"A.APP\""},
    };
    for (const Case& c : cases) {
        BbsSettings settings = QuillOnNodeThree();
        ASSERT_LE(c.alias.size(), static_cast<std::size_t>(kMaxAliasBytes));
        std::snprintf(settings.alias, sizeof settings.alias, "%s", c.alias.c_str());
        const std::string line = Format(settings, nullptr, c.form, RunEnd::Finished);
        EXPECT_EQ(line, "formgen: node 3, alias " + c.aliasField + ", form " +
                            std::string(c.formField) + ", saved\n");
        // Nothing but printable ASCII before the one line end, and the quotes only around fields.
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << "byte " << i << " of " << line;
        }
        // A script that takes each "..." as one field sees the same fields in every case.
        EXPECT_EQ(WithoutQuotedFields(line), "formgen: node 3, alias Q, form Q, saved\n");
    }
}

TEST(RunLog, TheTimeComesFirstOnlyWhenGiven) {
    const BbsSettings settings = QuillOnNodeThree();
    struct Case {
        WallTime time;
        std::string_view prefix;
    };
    const Case cases[] = {
        {{2027, 1, 2, 8, 15, 0, 0}, "2027-01-02T08:15:00+00:00 "},
        {{2027, 12, 31, 23, 59, 59, 3600}, "2027-12-31T23:59:59+01:00 "},
        {{2027, 7, 4, 1, 2, 3, -(9 * 3600 + 30 * 60)}, "2027-07-04T01:02:03-09:30 "},
        {{2027, 3, 9, 18, 0, 0, 5 * 3600 + 45 * 60}, "2027-03-09T18:00:00+05:45 "},
    };
    const std::string_view rest = "formgen: node 3, alias \"Quill\", form \"Q.APP\", saved\n";
    for (const Case& c : cases)
        EXPECT_EQ(Format(settings, &c.time, "Q.APP", RunEnd::Finished),
                  std::string(c.prefix) + std::string(rest));
    EXPECT_EQ(Format(settings, nullptr, "Q.APP", RunEnd::Finished), rest);
}

TEST(RunLog, ABufferTooSmallKeepsWhatFitsAndNothingPastIt) {
    const BbsSettings settings = QuillOnNodeThree();
    char small[12];
    std::memset(small, '#', sizeof small);
    const std::size_t size =
        FormatRunLog(settings, nullptr, "QUILL.APP", RunEnd::Finished, 0, small, 8);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::string_view(small, 8), "formgen:");
    EXPECT_EQ(std::string_view(small + 8, 4), "####");
}

} // namespace
} // namespace pc
