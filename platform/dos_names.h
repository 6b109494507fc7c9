// What both file layers (dos_files.cpp on a disk, memory_files.cpp in memory) share: the
// checks of a typed name before either looks for its file, and the open file's slot. The
// layers' own callers use dos_files.h; this is for the two layers alone.
#pragma once

#include "pc.h"

namespace pc {

// The typed name as DOS took it (its trailing blanks dropped) into name, or the refusal that
// comes before any file is looked at: no name, a name too long, a folder part where
// refuseFolders, a hidden name for a caller (callerRules). Returns 0 or the error.
int TakeTypedName(const char* typed, bool refuseFolders, bool callerRules,
                  char (&name)[kMaxFileNameBytes + 1]);

// A closed slot of the bound machine's file table, emptied; nullptr and EMFILE when all are open.
TextFile* FreeTextFileSlot(int& error);

} // namespace pc
