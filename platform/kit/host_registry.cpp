// The registry's side of the programs' command lines: the joined option table, the help
// text, the choice of one host and the opening of the chosen or automatic hosts. The list of
// hosts is passed in (BuiltHosts in the programs, a table of test entries in the tests).
#include "host_registry.h"

#include <unistd.h>

#include "platform/kit/output_profile.h"

namespace pc {

std::string_view ReadCharsetOption(std::string_view value) {
    Charset charset{};
    if (!ParseCharset(value, charset)) return "--charset takes utf8 or cp437";
    OverrideCharset(charset);
    return {};
}

bool StandardStreamsAreTerminals() {
    return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}

namespace {

const HostOffer& OfferOf(const HostEntry& host, ProgramId program) {
    return host.offers[static_cast<std::size_t>(program)];
}

bool InTable(const OptionTable& table, std::string_view name) {
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.options[i].name == name) return true;
    return false;
}

void Add(OptionTable& table, const cli::Option& option) {
    if (table.count < table.options.size()) table.options[table.count++] = option;
}

} // namespace

void BuildOptionTable(std::span<const HostEntry* const> hosts, ProgramId program,
                      std::span<const cli::Option> own, OptionTable& table) {
    table.count = 0;
    for (const cli::Option& option : own) Add(table, option);
    for (std::size_t h = 0; h < hosts.size(); ++h) {
        const HostOffer& offer = OfferOf(*hosts[h], program);
        for (std::size_t i = 0; i < offer.options.size() && i < kMaxHostOptions; ++i) {
            const HostOption& option = offer.options[i];
            if (InTable(table, option.name)) continue;
            const int id = kFirstHostOptionId + static_cast<int>(h * kMaxHostOptions + i);
            Add(table, {id, option.name, 0, option.takesValue});
        }
    }
}

namespace {

// The hosts' lines of one place, each text once (an option two hosts offer shows once).
void AppendHostLines(std::span<const HostEntry* const> hosts, ProgramId program, HelpPlace place,
                     std::string& text) {
    for (const HostEntry* host : hosts) {
        for (const HostOption& option : OfferOf(*host, program).options) {
            if (option.help.place != place || option.help.text.empty()) continue;
            if (text.find(option.help.text) != std::string::npos) continue;
            text += option.help.text;
        }
    }
}

constexpr HelpPlace kPlaces[] = {HelpPlace::First, HelpPlace::Colour, HelpPlace::Charset,
                                 HelpPlace::Hosts, HelpPlace::Still,  HelpPlace::Info};

} // namespace

std::string HelpText(std::span<const HostEntry* const> hosts, ProgramId program,
                     std::string_view head, std::span<const HelpLine> own, std::string_view middle,
                     std::string_view tail) {
    std::string text(head);
    for (HelpPlace place : kPlaces) {
        for (const HelpLine& line : own)
            if (line.place == place) text += line.text;
        AppendHostLines(hosts, program, place, text);
    }
    text += middle;
    for (const HostEntry* host : hosts) text += OfferOf(*host, program).keysHelp;
    text += tail;
    return text;
}

bool Choose(int& chosen, int wanted) {
    if (chosen != kNoHostChosen && chosen != wanted) return false;
    chosen = wanted;
    return true;
}

std::string ReadHostOption(std::span<const HostEntry* const> hosts, ProgramId program, int id,
                           std::string_view value, int& chosen, bool& choiceConflict) {
    choiceConflict = false;
    const auto number = static_cast<std::size_t>(id - kFirstHostOptionId);
    const std::size_t h = number / kMaxHostOptions;
    const std::size_t index = number % kMaxHostOptions;
    if (id < kFirstHostOptionId || h >= hosts.size()) return "unknown option";
    const HostEntry& host = *hosts[h];
    const HostOption& option = OfferOf(host, program).options[index];
    if (option.chooses && !Choose(chosen, static_cast<int>(h))) {
        choiceConflict = true;
        return {};
    }
    if (host.readOption == nullptr) return {};
    const std::string_view error = host.readOption(program, index, value);
    if (error.empty()) return {};
    return option.takesValue ? cli::ValueError(error, value) : std::string(error);
}

std::string_view CheckHostOptions(std::span<const HostEntry* const> hosts, ProgramId program,
                                  int chosen) {
    for (std::size_t h = 0; h < hosts.size(); ++h) {
        if (!OfferOf(*hosts[h], program).served || hosts[h]->checkOptions == nullptr) continue;
        const std::string_view error =
            hosts[h]->checkOptions(program, chosen == static_cast<int>(h));
        if (!error.empty()) return error;
    }
    return {};
}

std::string ChoiceMessage(std::span<const HostEntry* const> hosts, ProgramId program,
                          std::string_view own) {
    std::array<std::string_view, kMaxOptions> words{};
    std::size_t count = 0;
    for (int group = 0; group < 2; ++group) {
        if (group == 1) words[count++] = own;
        for (const HostEntry* host : hosts) {
            const HostOffer& offer = OfferOf(*host, program);
            if (offer.choiceWords.empty() || offer.choiceIsGroup != (group == 1)) continue;
            if (count < words.size()) words[count++] = offer.choiceWords;
        }
    }
    std::string message = "choose one of ";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) message += i + 1 == count ? " and " : ", ";
        message += words[i];
    }
    return message;
}

namespace {

std::unique_ptr<Host> TryOpen(const HostEntry& host, const HostProgram& program,
                              HostFailures& failures) {
    std::string reason;
    std::unique_ptr<Host> opened = host.open(program, reason);
    if (opened == nullptr && failures.count < failures.failures.size())
        failures.failures[failures.count++] = {host.noun, reason};
    return opened;
}

} // namespace

std::unique_ptr<Host> OpenChosenHost(std::span<const HostEntry* const> hosts,
                                     const HostProgram& program, int chosen,
                                     HostFailures& failures) {
    failures.count = 0;
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < hosts.size())
        return TryOpen(*hosts[static_cast<std::size_t>(chosen)], program, failures);
    std::size_t last = hosts.size();
    for (std::size_t h = 0; h < hosts.size(); ++h)
        if (OfferOf(*hosts[h], program.id).automatic) last = h;
    for (std::size_t h = 0; h < hosts.size(); ++h) {
        const HostEntry& host = *hosts[h];
        if (!OfferOf(host, program.id).automatic) continue;
        if (h != last && !host.canServe()) continue;
        std::unique_ptr<Host> opened = TryOpen(host, program, failures);
        if (opened != nullptr) return opened;
    }
    return nullptr;
}

} // namespace pc
