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

namespace pc {

inline constexpr int kMaxFileNameBytes = 255;
inline constexpr int kFileBufferBytes = 4096;

struct TextFile {
    bool open = false;
    int descriptor = -1;
    int directory = -1;
    int error = 0; // first errno seen, 0 while all is well
    char targetName[kMaxFileNameBytes + 1] = {};
    char tempName[kMaxFileNameBytes + 16] = {};
    std::uint8_t buffer[kFileBufferBytes] = {};
    std::size_t used = 0;
};

// Reasons of our own besides errno values.
inline constexpr int kFileErrorEmptyName = -1;
inline constexpr int kFileErrorIsDirectory = -2;
inline constexpr int kFileErrorNotPlainFile = -3; // a device, a pipe, a socket

// Returns nullptr and sets error when the file cannot be made: empty name, a directory or
// another file that is not a plain file of that name, no permission to replace it, a name the
// file system refuses. A symbolic link is followed: the file it points to gets the form.
TextFile* CreateTextFile(const char* name, int& error);
void WriteToFile(TextFile* file, std::string_view bytes);
// Returns 0 when the file is complete under its name, else the error that stopped it.
int CloseFile(TextFile* file);
// A short, plain-English reason for an error from CreateTextFile or CloseFile.
const char* FileErrorText(int error);

// Removes the temporary files of every open TextFile and closes them. Async-signal-safe: the
// terminal host calls it when the run is killed.
void AbandonOpenFiles();

// Test hook: after this many more bytes reach the disk, writes fail with this errno.
void InjectWriteFault(long bytesBeforeFault, int error);

} // namespace pc
