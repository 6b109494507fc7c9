// The pixel terminal host's entry in the host registry: adintro's --terminal, and the host it
// falls back to when there is no display or the window cannot open.
#include "pixel_terminal_host.h"
#include "platform/kit/host_registry.h"

namespace pc {

namespace {

constexpr HostOption kAdintroOptions[] = {
    {"terminal",
     false,
     true,
     {HelpPlace::First, "      --terminal         show it in this terminal as pixel graphics\n"}},
};

std::unique_ptr<Host> OpenPixelTerminal(const HostProgram&, std::string& error) {
    return OpenPixelTerminalHost(error);
}

} // namespace

extern const HostEntry kPixelTerminalEntry;
const HostEntry kPixelTerminalEntry = {
    .noun = "terminal",
    .offers = {{
        {},
        {.served = true, .automatic = true, .options = kAdintroOptions},
    }},
    .readOption = nullptr,
    .checkOptions = nullptr,
    .canServe = StandardStreamsAreTerminals,
    .open = OpenPixelTerminal,
};

} // namespace pc
