// The tier of a run: the environment's rule (with the terminfo colour count and the
// 8-colour kind), the option parser and the program-wide override.
#include "colour.h"

#include <cstdlib>
#include <strings.h>

namespace pc {

namespace {

constexpr std::string_view kTwoFiftySixSuffix = "-256color";
constexpr int kDirectColourCount = 1 << 24;
constexpr int kXterm256Count = 256;
constexpr int kAnsi16Count = 16;

// Consoles that read SGR 1 as bright and have no bright backgrounds, whatever their entries say.
constexpr std::string_view kEightColourFamilies[] = {"linux", "ansi", "pcansi", "cons25", "mach"};

// Terminals that take 90-97 and 100-107 though their entries may say 8 colours.
constexpr std::string_view kBrightFamilies[] = {
    "xterm", "vte",  "gnome", "konsole", "tmux",   "screen", "rxvt",    "putty",   "alacritty",
    "kitty", "foot", "st",    "mlterm",  "mintty", "iterm",  "wezterm", "contour", "Eterm",
};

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

// The name itself, or the name followed by '-' or '.' and a variant.
bool OfFamily(std::string_view termName, std::string_view family) {
    if (!StartsWith(termName, family)) return false;
    return termName.size() == family.size() || termName[family.size()] == '-' ||
           termName[family.size()] == '.';
}

template <std::size_t Count>
bool OfAnyFamily(std::string_view termName, const std::string_view (&families)[Count]) {
    for (const std::string_view family : families)
        if (OfFamily(termName, family)) return true;
    return false;
}

} // namespace

bool EightColourTerminal(const char* term, int colourCount) {
    const std::string_view termName = IsSet(term) ? term : "";
    if (OfAnyFamily(termName, kEightColourFamilies)) return true;
    return colourCount != kColourCountUnknown && colourCount < kAnsi16Count &&
           !OfAnyFamily(termName, kBrightFamilies);
}

ColourTier ColourTierFromEnvironment(const char* colorTerm, const char* term, int colourCount) {
    const std::string_view termName = IsSet(term) ? term : "";
    const bool multiplexer = StartsWith(termName, "screen") || StartsWith(termName, "tmux");
    if (multiplexer && IsSet(colorTerm)) return ColourTier::Xterm256;
    if (IsSet(colorTerm) &&
        (strcasecmp(colorTerm, "truecolor") == 0 || strcasecmp(colorTerm, "24bit") == 0)) {
        return ColourTier::TrueColour;
    }
    if (EndsWith(termName, kTwoFiftySixSuffix)) return ColourTier::Xterm256;
    if (colourCount >= kDirectColourCount) return ColourTier::TrueColour;
    if (colourCount >= kXterm256Count) return ColourTier::Xterm256;
    return EightColourTerminal(term, colourCount) ? ColourTier::Ansi8 : ColourTier::Ansi16;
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
    if (tierOverridden && overrideTier != ColourTier::Ansi16) return overrideTier;
    const char* term = std::getenv("TERM");
    const int colourCount = TerminalColourCount(term);
    if (tierOverridden) {
        return EightColourTerminal(term, colourCount) ? ColourTier::Ansi8 : ColourTier::Ansi16;
    }
    return ColourTierFromEnvironment(std::getenv("COLORTERM"), term, colourCount);
}

} // namespace pc
