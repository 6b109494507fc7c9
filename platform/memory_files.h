// The folder in memory that the web build's file layer (memory_files.cpp) saves into: the
// page has no disk, only the download of what was saved. It holds kMemoryFolderFiles files of
// at most kFileBufferBytes each, in fixed storage; a name holds one file, saving a name again
// replaces its bytes (a caller's name: kFileErrorNameTaken), and the folder has no folders.
// The rest of the file layer is dos_files.h, with the same names and the same refusals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc.h"

namespace pc {

inline constexpr int kMemoryFolderFiles = 4;

// The saved bytes under name (DOS text, CR LF line ends); false when no file has that name.
bool FindMemoryFile(const char* name, std::span<const std::uint8_t>& bytes);

// The name of the file saved last, or nullptr when none has been saved.
const char* LastSavedMemoryFile();

int MemoryFileCount();

// Empties the folder (a test's fresh start; the page starts with an empty one).
void ClearMemoryFolder();

} // namespace pc
