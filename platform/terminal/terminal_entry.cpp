// The terminal host's entry in the host registry: appgen's default host, --terminal, and the
// --charset option it shares with the BBS host.
#include "platform/kit/host_registry.h"
#include "terminal_host.h"

namespace pc {

namespace {

enum TerminalOption : std::size_t { kTerminal, kCharset };

constexpr HostOption kAppgenOptions[] = {
    {"terminal",
     false,
     true,
     {HelpPlace::First,
      "      --terminal         run in this terminal (the default; at least 80x24)\n"}},
    kCharsetOption,
};

std::string_view ReadTerminalOption(ProgramId, std::size_t index, std::string_view value) {
    if (index == kCharset) return ReadCharsetOption(value);
    return {};
}

std::unique_ptr<Host> OpenTerminal(const HostProgram&, std::string& error) {
    auto host = std::make_unique<TerminalHost>();
    if (host->Open(error)) return host;
    return nullptr;
}

} // namespace

extern const HostEntry kTerminalEntry;
const HostEntry kTerminalEntry = {
    .noun = "terminal",
    .offers = {{
        {.served = true, .automatic = true, .options = kAppgenOptions, .choiceWords = "--terminal"},
        {},
    }},
    .readOption = ReadTerminalOption,
    .checkOptions = nullptr,
    .canServe = StandardStreamsAreTerminals,
    .open = OpenTerminal,
};

} // namespace pc
