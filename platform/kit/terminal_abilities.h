// What the user's terminal does beyond what every terminal of the xterm profile does: a
// screen of its own for the run, the cursor's shape, synchronized updates. Decided at start-up
// from TERM, its terminfo entry (terminfo.h) and the environment; synchronized updates only
// from the terminal's own answer, which may come at any time of the run.
//
// Flow: the terminal host fills one TerminalAbilities before the tty opens; the tty consults
// it for what it enters and restores, the screen encoder (EncoderOptions::abilities) for the
// cursor shape and the frame's synchronized update. The text presenter sends the DECRQM query
// for mode 2026 at the end of the first frame and never waits for it; the key decoder takes
// the answer out of the input (key_decoder.h), and from the first frame after a positive one
// (set or reset: the terminal knows the mode) large frames are synchronized. A terminal that
// never answers (the Linux console, a bare pty) never gets ?2026.
#pragma once

#include "terminfo.h"

namespace pc {

struct TerminalAbilities {
    bool alternateScreen = false;        // ?1049 on open (smcup and rmcup in the entry)
    bool cursorShapes = false;           // DECSCUSR: the PC's underline, the default on restore
    bool askSynchronizedUpdates = false; // the DECRQM query goes out with the first frame
    bool synchronizedUpdates = false;    // the terminal answered that it has mode 2026
};

// A terminal that has everything and has answered: what the encoder assumes unless told.
inline constexpr TerminalAbilities kFullAbilities{true, true, false, true};

// What the run's environment says beside the entry.
struct TerminalSurroundings {
    bool insideTmux = false; // $TMUX set
    int vteVersion = 0;      // $VTE_VERSION, 0 when unset (VTE terminals set it: 0.40 is 4000)
};

// The rule, pure: the alternate screen with smcup and rmcup; cursor shapes with Ss or for the
// terminals known to take DECSCUSR (see terminal_abilities.cpp); the DECRQM query always.
TerminalAbilities AbilitiesOf(const char* term, const TerminfoAbilities& entry,
                              const TerminalSurroundings& surroundings);

// The rule on $TERM, its entry in the database and $TMUX, $VTE_VERSION.
TerminalAbilities AbilitiesFromEnvironment();

} // namespace pc
