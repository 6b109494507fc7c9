// The tier of a run: the environment's rule, the option parser and the program-wide override.
#include "colour.h"

#include <cstdlib>
#include <strings.h>

namespace pc {

namespace {

constexpr std::string_view kTwoFiftySixSuffix = "-256color";

// Set by OverrideColourTier (the --color option); read by every terminal writer.
bool tierOverridden = false;
// Has no effect until tierOverridden is true.
ColourTier overrideTier = ColourTier::Ansi16;

bool IsSet(const char* value) {
    return value != nullptr && *value != 0;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr shortens the count to what text holds, so a text shorter than prefix compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test must come first: for a shorter text the subtraction would wrap and substr
    // would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

ColourTier ColourTierFromEnvironment(const char* colorTerm, const char* term) {
    const std::string_view termName = IsSet(term) ? term : "";
    const bool multiplexer = StartsWith(termName, "screen") || StartsWith(termName, "tmux");
    // Tested before COLORTERM's value: tmux-256color with truecolor gives Xterm256, not
    // TrueColour. Without COLORTERM a multiplexer falls through to the suffix test, so plain
    // "screen" ends as Ansi16.
    if (multiplexer && IsSet(colorTerm)) return ColourTier::Xterm256;
    if (IsSet(colorTerm) &&
        (strcasecmp(colorTerm, "truecolor") == 0 || strcasecmp(colorTerm, "24bit") == 0)) {
        return ColourTier::TrueColour;
    }
    if (EndsWith(termName, kTwoFiftySixSuffix)) return ColourTier::Xterm256;
    return ColourTier::Ansi16;
}

bool ParseColourTier(std::string_view text, ColourTier& tier) {
    constexpr struct {
        std::string_view name;
        ColourTier tier;
    } kNames[] = {
        {"16", ColourTier::Ansi16},
        {"256", ColourTier::Xterm256},
        {"24bit", ColourTier::TrueColour},
    };
    // Names match exactly, case included, and tier is left untouched when none does.
    for (const auto& entry : kNames) {
        if (text == entry.name) {
            tier = entry.tier;
            return true;
        }
    }
    return false;
}

void OverrideColourTier(ColourTier tier) {
    overrideTier = tier;
    tierOverridden = true;
}

ColourTier TerminalColourTier() {
    // The environment is read afresh on each call until an override is set, after which it is no
    // longer consulted.
    if (tierOverridden) return overrideTier;
    return ColourTierFromEnvironment(std::getenv("COLORTERM"), std::getenv("TERM"));
}

} // namespace pc
