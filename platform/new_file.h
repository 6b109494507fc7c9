// A new file that takes its name only when it is complete, so that nothing partial is ever
// seen under the name and an older file of that name stays as it was until then.
//
// Where the file system has it, the file is made with O_TMPFILE in the target's folder: it has
// no name while it is written, and a killed process leaves nothing behind. At the end it is
// linked in under a fresh hidden name (linkat never follows a link and never replaces a name)
// and that name is renamed onto the target. Elsewhere it is written under an exclusive hidden
// temporary name beside the target (".NAME.<pid>-<n>~") from the start.
//
// A caller's file (a stranger's, in a folder of forms) is always written under the exclusive
// temporary name with mode 0600, gets its final mode only as it takes the name, and never
// replaces anything: the rename is renameat2 with RENAME_NOREPLACE, or linkat and unlink on a
// file system without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "file_errors.h"
#include "pc.h"

namespace pc {

// Makes the file in the folder (an open directory descriptor, O_PATH is enough), with the
// mode of a new file (0666 less the umask). Returns 0 or the errno that stopped it.
int CreateNewFile(int directory, const char* name, NewFile& file);

// Syncs the file, gives it a hidden name if it has none, checks that the name still holds this
// file, closes it and renames it onto name. Returns 0, or the error, with the temporary name
// removed and the file closed.
int CommitNewFile(NewFile& file, int directory, const char* name);

// A caller's file: under an exclusive hidden temporary name, mode 0600 (less the umask).
int CreatePrivateNewFile(int directory, const char* name, NewFile& file);

// As CommitNewFile, but the file gets finalMode first, and the name is taken only where
// nothing has it: kFileErrorNameTaken otherwise.
int CommitNewFileNoReplace(NewFile& file, int directory, const char* name, mode_t finalMode);

// Removes the temporary name (if any) and closes the file. Async-signal-safe.
void DiscardNewFile(NewFile& file, int directory);

// Whether a new file can be made there now: makes one and throws it away at once.
int ProbeNewFile(int directory, const char* name);

// write() until all bytes are out; EINTR is retried. Returns 0 or the errno.
int WriteAllBytes(int descriptor, const std::uint8_t* bytes, std::size_t count);

} // namespace pc
