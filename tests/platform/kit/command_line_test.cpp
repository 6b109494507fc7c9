// The option reader as a table: arguments in, the options read and the error out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/command_line.h"

namespace {

// Runs the option reader over a table of argument lists and compares what it read and the error it
// stopped with. ReadAll builds a writable argv with a program name in front, calls Next until it
// returns false and joins the results as id=value, where the ids are the enum's values. Options
// read before a bad argument still count, so one case can expect both.
enum { kHelp, kWindow, kPasses };

constexpr pc::cli::Option kOptions[] = {
    {kHelp, "help", 'h', false},
    {kWindow, "window", 0, false},
    {kPasses, "passes", 'p', true},
};

struct Case {
    std::vector<std::string> arguments;
    std::string read; // "id=value" per option read, space-separated
    std::string error;
};

std::string ReadAll(const std::vector<std::string>& arguments, std::string& error,
                    bool takesOperands = false) {
    std::vector<std::string> storage = arguments;
    storage.insert(storage.begin(), "program");
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    pc::cli::Reader reader(static_cast<int>(argv.size()), argv.data(), kOptions);
    reader.takesOperands = takesOperands;
    std::string read;
    while (reader.Next()) {
        if (!read.empty()) read += ' ';
        read += std::to_string(reader.id) + "=" + std::string(reader.value);
    }
    error = reader.error;
    return read;
}

// A reader that takes operands gives each as kOperandId (-1) with the argument as its value,
// wherever it stands; "--" still ends the options, "-" is an operand.
TEST(CommandLine, OperandsWhenTaken) {
    const std::vector<Case> kCases = {
        {{"A.APP", "--window", "B.APP"}, "-1=A.APP 1= -1=B.APP", ""},
        {{"--passes", "A.APP", "B.APP"}, "2=A.APP -1=B.APP", ""},
        {{"--", "--help", "-"}, "-1=--help -1=-", ""},
        {{"A.APP", "--bogus"}, "-1=A.APP", "unknown option '--bogus'"},
    };
    for (const Case& c : kCases) {
        std::string error;
        EXPECT_EQ(ReadAll(c.arguments, error, true), c.read);
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLine, ReadsOptionsAsUsersExpect) {
    const std::vector<Case> kCases = {
        {{}, "", ""},
        {{"-h"}, "0=", ""},
        {{"--help", "--window"}, "0= 1=", ""},
        {{"--passes=5"}, "2=5", ""},
        {{"--passes", "5"}, "2=5", ""},
        {{"-p", "7"}, "2=7", ""},
        {{"--passes="}, "2=", ""},
        {{"--passes"}, "", "option '--passes' needs a value"},
        {{"--window=yes"}, "", "option '--window' takes no value: '--window=yes'"},
        {{"--window=\x1b"}, "", "option '--window' takes no value: '--window=\\x1b'"},
        {{"--bogus"}, "", "unknown option '--bogus'"},
        {{"-x"}, "", "unknown option '-x'"},
        {{"stray"}, "", "unexpected argument 'stray'"},
        {{"--window", "--", "--help"}, "1=", "unexpected argument '--help'"},
        {{"--\x1b[31m"}, "", "unknown option '--\\x1b[31m'"},
        {{"\xc2\x9b"
          "2J"},
         "",
         "unexpected argument '\\xc2\\x9b2J'"},
        {{"caf\xc3\xa9"}, "", "unexpected argument 'caf\xc3\xa9'"},
        {{"\xff"}, "", "unexpected argument '\\xff'"},
        {{"\xe0\x80\xaf"}, "", "unexpected argument '\\xe0\\x80\\xaf'"}, // an overlong '/'
        {{"\xed\xa0\x80"}, "", "unexpected argument '\\xed\\xa0\\x80'"}, // a surrogate
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        std::string error;
        EXPECT_EQ(ReadAll(c.arguments, error), c.read);
        EXPECT_EQ(error, c.error);
    }
}

// A refused value is named after the rule, escaped as every shown argument is.
TEST(CommandLine, ValueErrorNamesTheValue) {
    EXPECT_EQ(pc::cli::ValueError("--color takes 16, 256 or 24bit", "32"),
              "--color takes 16, 256 or 24bit, not '32'");
    EXPECT_EQ(pc::cli::ValueError("--log needs a file name", ""),
              "--log needs a file name, not an empty value");
    EXPECT_EQ(pc::cli::ValueError("--clock takes HH:MM:SS.hh", "1\x1b[2J"),
              "--clock takes HH:MM:SS.hh, not '1\\x1b[2J'");
}

} // namespace
