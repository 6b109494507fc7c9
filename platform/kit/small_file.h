// A small file read whole, as the programs read what a user or a board hands them (a drop
// file, a saved form): opened without waiting (a FIFO with no writer never blocks) and
// without taking a controlling terminal, a regular file only, at most the buffer's size.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

struct SmallFileRead {
    bool opened = false;  // false: error is the open's errno
    bool regular = false; // false with error 0: mode says what it is instead
    mode_t mode = 0;
    int error = 0;        // errno of the failed open, status or read; 0 when none failed
    std::size_t size = 0; // bytes read, at most the buffer's size
    off_t fileSize = 0;   // the size its status gave, before the read
};

// True when a regular file was read: size bytes of it (more may follow when size is the
// buffer's size). Read interrupted by a signal is retried.
bool ReadSmallFile(const char* path, std::span<std::uint8_t> buffer, SmallFileRead& read);

// The same for a name under an open folder, never following a symbolic link (the open fails
// with ELOOP): for files whose names are the program's own, in a folder a user hands it.
bool ReadSmallFileIn(int folder, const char* name, std::span<std::uint8_t> buffer,
                     SmallFileRead& read);

} // namespace pc
