// Command lines as users expect them of a Debian program: short and long options, a value
// either as "--name=value" or as the next argument, "--" ends the options, and every error
// names the offending argument with its control bytes shown escaped.
//
// A program lists its options in a constant table and reads them one by one:
//
//   constexpr pc::cli::Option kOptions[] = {{kHelp, "help", 'h', false}, ...};
//   pc::cli::Reader reader(argc, argv, kOptions);
//   while (reader.Next()) switch (reader.id) { case kHelp: ...; }
//   if (!reader.error.empty()) { report reader.error; exit 2 }
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pc::cli {

struct Option {
    int id = 0;
    std::string_view name; // long name without the dashes
    char shortName = 0;    // 0: none
    bool takesValue = false;
};

// The id Next() gives an argument that is no option (value: the argument).
inline constexpr int kOperandId = -1;

struct Reader {
    Reader(int argc, char** argv, std::span<const Option> options);

    // Reads the next option into id and value; false at the end or on an error (error set).
    // An argument that is no option is an error unless operands are taken.
    bool Next();

    bool takesOperands = false; // set before the first Next(): appgen --read FORM...
    int id = 0;
    std::string_view name; // the long name of the option read, without the dashes
    std::string_view value;
    std::string error;

  private:
    int argc_;
    char** argv_;
    std::span<const Option> options_;
    int next_ = 1;
    bool optionsEnded_ = false;
};

// The argument as it may be shown on a terminal: printable ASCII and UTF-8 as they are,
// control bytes and stray bytes as \xNN.
std::string Printable(std::string_view argument);

// A value an option refuses, named: "RULE, not 'VALUE'" ("--color takes 16, 256 or 24bit,
// not '32'"), or "RULE, not an empty value".
std::string ValueError(std::string_view rule, std::string_view value);

// Writes text to standard output and ends the process with status 0 (--help, --version).
[[noreturn]] void ExitWithText(std::string_view text);

// "PROGRAM: MESSAGE" then "Try 'PROGRAM --help' for more information." on standard error.
void ReportUsageError(std::string_view program, std::string_view message);

} // namespace pc::cli
