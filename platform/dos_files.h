// The one kind of output file the programs write: a DOS text-mode stream (LF stored as CR LF).
//
// A file is never written in place. CreateTextFile makes a temporary file beside the target
// name; CloseFile writes it out, syncs it and only then renames it over the target, so an
// existing file stays as it was until the new one is complete. The first write or close error
// is kept and reported by CloseFile; nothing partial ever takes the target's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc.h"

namespace pc {

// Reasons of our own besides errno values.
inline constexpr int kFileErrorEmptyName = -1;
inline constexpr int kFileErrorIsDirectory = -2;
inline constexpr int kFileErrorNotPlainFile = -3; // a device, a pipe, a socket
inline constexpr int kFileErrorFolderName = -4;   // names a folder where the host allows none

// Returns nullptr and sets error when the file cannot be made: empty name, a name with a
// folder part where the host allows none (Host::FolderNamesAllowed), a directory or
// another file that is not a plain file of that name, no permission to replace it, a name the
// file system refuses. A symbolic link is followed: the file it points to gets the form.
TextFile* CreateTextFile(const char* name, int& error);
void WriteToFile(TextFile* file, std::string_view bytes);
// Returns 0 when the file is complete under its name (and tells the host, Host::FileSaved),
// else the error that stopped it.
int CloseFile(TextFile* file);
// A short, plain-English reason for an error from CreateTextFile or CloseFile.
const char* FileErrorText(int error);

// Removes the temporary files of every open TextFile of the bound machine (if any) and closes
// them. Async-signal-safe: the hosts call it when the run is killed.
void AbandonOpenFiles();

// A test injects a write fault through the machine's files (faultBudget, faultError).

} // namespace pc
