// ReadSmallFile, ReadSmallFileIn: open, fstat, then read until the buffer is full or the file
// ends.
#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {

bool ReadAll(int descriptor, std::span<std::uint8_t> buffer, SmallFileRead& read) {
    while (read.size < buffer.size()) {
        const ssize_t got =
            ::read(descriptor, buffer.data() + read.size, buffer.size() - read.size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.error = errno;
            return false;
        }
        if (got == 0) break;
        read.size += static_cast<std::size_t>(got);
    }
    return true;
}

// Opened with these flags under folder (AT_FDCWD: the current one), then read as above.
bool ReadOpened(int folder, const char* name, int flags, std::span<std::uint8_t> buffer,
                SmallFileRead& read) {
    read = {};
    const int descriptor =
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    if (descriptor < 0) {
        read.error = errno;
        return false;
    }
    read.opened = true;
    struct stat status {};
    bool done = false;
    if (::fstat(descriptor, &status) != 0) {
        read.error = errno;
    } else {
        read.mode = status.st_mode;
        read.fileSize = status.st_size;
        read.regular = S_ISREG(status.st_mode);
        done = read.regular && ReadAll(descriptor, buffer, read);
    }
    ::close(descriptor);
    return done;
}

} // namespace

bool ReadSmallFile(const char* path, std::span<std::uint8_t> buffer, SmallFileRead& read) {
    return ReadOpened(AT_FDCWD, path, 0, buffer, read);
}

bool ReadSmallFileIn(int folder, const char* name, std::span<std::uint8_t> buffer,
                     SmallFileRead& read) {
    return ReadOpened(folder, name, O_NOFOLLOW, buffer, read);
}

} // namespace pc
