// The one kind of output file the programs write: a DOS text-mode stream (LF stored as CR LF).
//
// A file is held whole in memory while the program adds to it, and reaches the disk only in
// CloseFile, so nothing partial ever takes its name and a run killed before then leaves no
// trace. CloseFile writes a new file beside the name and renames it over the target
// (new_file.h). It writes the content into the existing file instead when renaming would lose
// what the file is: more than one hard link, another owner, or a folder the user may not
// write to while the file itself is writable.
//
// Names are DOS paths (relative to the host's file folder, `../` and absolute names too).
// Symbolic links are followed one by one, so that a link keeps pointing at the form; in a
// sticky, world-writable folder (such as /tmp) only a link owned by the user or by the
// folder's owner is followed, the rule of the kernel's fs.protected_symlinks. Trailing blanks
// of a name are dropped, as DOS dropped them; a name that is empty then is refused.
//
// A caller's names (NameRules::Caller, host.h) are plain names in the host's folder, whatever
// Host::FolderNamesAllowed says: one starting with a dot and one of blanks only are refused, so is
// a name that exists in any form (a symbolic link is never followed). The form is written under an
// exclusive hidden name with mode 0600 and takes the name with its final mode (0644 less the umask)
// only where nothing has it (new_file.h), so two callers racing for one name cannot overwrite each
// other: the second gets kFileErrorNameTaken from CloseFile, with all of its content kept for
// another name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_errors.h"
#include "new_file.h"
#include "pc.h"

namespace pc {

// Errors are file_errors.h's: errno values and our own codes.
// Returns nullptr and sets error when the file cannot be made: empty name, a name with a
// folder part where the host allows none (Host::FolderNamesAllowed), a directory or
// another file that is not a plain file of that name, a link that may not be followed or
// points to nothing, no permission to write it, a name the file system refuses.
TextFile* CreateTextFile(const char* name, int& error);
void WriteToFile(TextFile* file, std::string_view bytes);
// Returns 0 when the file is complete under its name (the file is then closed, and the host
// told its real path: Host::FileSaved). Otherwise
// the error that stopped it; the file stays open with all of its content, for
// RetargetTextFile and another CloseFile, or for DiscardTextFile.
int CloseFile(TextFile* file);
// Points an open file at another name, with the checks of CreateTextFile; 0 or the reason.
int RetargetTextFile(TextFile* file, const char* name);
void DiscardTextFile(TextFile* file);
// The path of the open file's target as the one at the keyboard is shown it: its folder's
// absolute path and its name ("/home/q/QUILL.APP"); for a caller (NameRules::Caller) the name
// alone ("QUILL.APP"), as a stranger is never shown the server's folders, and so where the
// host allows no folder names (Host::FolderNamesAllowed: the page's visitor has no folders,
// only the download); the host still gets the whole path: Host::FileSaved. Returns 0, or the errno
// when the folder's path cannot be had.
int TextFilePath(const TextFile* file, char* out, std::size_t capacity);

// Discards every open TextFile of the bound machine (if any): removes a temporary file on
// disk and closes. Async-signal-safe: the hosts call it when the run is killed.
void AbandonOpenFiles();

} // namespace pc
