// ReadSmallFile: open, fstat, then read until the buffer is full or the file ends.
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

} // namespace

bool ReadSmallFile(const char* path, std::span<std::uint8_t> buffer, SmallFileRead& read) {
    read = {};
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
        read.regular = S_ISREG(status.st_mode);
        done = read.regular && ReadAll(descriptor, buffer, read);
    }
    ::close(descriptor);
    return done;
}

} // namespace pc
