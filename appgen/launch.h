// appgen started from a desktop launcher (--launched, which the desktop entries' Exec lines
// pass): the forms go to the user's documents folder, and in a terminal the ending stays on
// screen until a key, so that the banner and the "Saved as" line are read before the
// terminal closes. A launcher's working folder is whatever the desktop had (often the home
// folder, sometimes /), never a choice of the user's.
//
// The documents folder is xdg-user-dirs': XDG_DOCUMENTS_DIR from the environment, else its
// line in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else the home folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace appgen {

// The line that ends a launched run in a terminal, below the "Saved as" line.
inline constexpr std::string_view kCloseLine = "Press a key to close.";

// The documents folder from its sources, without looking at the disk: the variable's value
// (nullptr when unset; used when it is an absolute path), the home folder, and the text of
// user-dirs.dirs (empty when there is none). The file's line is XDG_DOCUMENTS_DIR="$HOME/path"
// or XDG_DOCUMENTS_DIR="/path", with backslash escapes inside the quotes, as xdg-user-dirs
// writes it; "#" lines are comments. Empty when nothing names a folder.
std::string DocumentsFolder(const char* documentsVariable, std::string_view home,
                            std::string_view userDirs);

// Makes the documents folder of this user the current folder: the named one when it is a
// folder, else the home folder. False with the reason when neither can be entered.
bool EnterDocumentsFolder(std::string& error);

// The host, with an ending that waits: when the run ends with a banner (a saved form or one
// that was not), kCloseLine goes below it and the end waits for a key; a hang-up ends at once.
std::unique_ptr<pc::Host> EndAfterAKey(std::unique_ptr<pc::Host> host);

} // namespace appgen
