// The abilities rule. Cursor shapes for terminals whose entry lacks Ss (the database adds it
// to few entries) but which are known to take DECSCUSR (CSI n SP q):
//   xterm*   xterm has taken it since patch 252; the terminals that call themselves xterm
//            (VTE, Konsole, iTerm2, Windows Terminal, kitty, alacritty) take it as well.
//   tmux*    tmux takes it, inside TERM=screen* too ($TMUX set), and passes it on to the
//            terminal it runs in when that one has it.
//   VTE      GNOME Terminal, Tilix and the other VTE terminals, whatever TERM says, from VTE
//            0.40 on ($VTE_VERSION 4000).
// GNU screen (screen* outside tmux) has no cursor shapes; the Linux console, vt100, vt220 and
// ANSI terminals neither.
#include "terminal_abilities.h"

#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

constexpr int kVteWithCursorShapes = 4000;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool KnownToTakeCursorShapes(const char* term, const TerminalSurroundings& surroundings) {
    if (surroundings.insideTmux || surroundings.vteVersion >= kVteWithCursorShapes) return true;
    return StartsWith(term, "xterm") || StartsWith(term, "tmux");
}

} // namespace

TerminalAbilities AbilitiesOf(const char* term, const TerminfoAbilities& entry,
                              const TerminalSurroundings& surroundings) {
    if (term == nullptr) term = "";
    TerminalAbilities abilities;
    abilities.alternateScreen = entry.caMode;
    abilities.cursorShapes = entry.cursorStyle || KnownToTakeCursorShapes(term, surroundings);
    abilities.askSynchronizedUpdates = true;
    return abilities;
}

TerminalAbilities AbilitiesFromEnvironment() {
    const char* term = std::getenv("TERM");
    TerminalSurroundings surroundings;
    surroundings.insideTmux = std::getenv("TMUX") != nullptr;
    if (const char* vte = std::getenv("VTE_VERSION")) surroundings.vteVersion = std::atoi(vte);
    return AbilitiesOf(term, TerminfoAbilitiesOf(term), surroundings);
}

} // namespace pc
