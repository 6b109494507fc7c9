// A new file that takes its name only when it is complete, so that nothing partial is ever
// seen under the name and an older file of that name stays as it was until then.
//
// Where the file system has it, the file is made with O_TMPFILE in the target's folder: it has
// no name while it is written, and a killed process leaves nothing behind. At the end it is
// linked in under a fresh hidden name (linkat never follows a link and never replaces a name)
// and that name is renamed onto the target. Elsewhere it is written under an exclusive hidden
// temporary name beside the target (".NAME.<pid>-<n>~") from the start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc.h"

namespace pc {

// Another file stood under the temporary name when it was to be renamed onto the target.
inline constexpr int kFileErrorTempNameTaken = -10;

// Makes the file in the folder (an open directory descriptor, O_PATH is enough), with the
// mode of a new file (0666 less the umask). Returns 0 or the errno that stopped it.
int CreateNewFile(int directory, const char* name, NewFile& file);

// Syncs the file, gives it a hidden name if it has none, checks that the name still holds this
// file, closes it and renames it onto name. Returns 0, or the error, with the temporary name
// removed and the file closed.
int CommitNewFile(NewFile& file, int directory, const char* name);

// Removes the temporary name (if any) and closes the file. Async-signal-safe.
void DiscardNewFile(NewFile& file, int directory);

// Whether a new file can be made there now: makes one and throws it away at once.
int ProbeNewFile(int directory, const char* name);

// write() until all bytes are out; EINTR is retried. Returns 0 or the errno.
int WriteAllBytes(int descriptor, const std::uint8_t* bytes, std::size_t count);

} // namespace pc
