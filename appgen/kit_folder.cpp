// The kit folder on disk: opened once, then only the names of the fixed list are opened under
// its descriptor (openat, O_NOFOLLOW: a link is refused, never followed, and no name of the
// kit's own choosing is ever a path). Each file is a regular file of at most 1 MiB, read whole;
// the bytes then go to ReadKit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "kit_reader.h"

namespace appgen {

namespace {

struct FolderFiles {
    std::vector<std::uint8_t> toml;
    std::array<std::vector<std::uint8_t>, kScreenSlotCount> bin;
    std::array<std::vector<std::uint8_t>, kScreenSlotCount> ans;
};

// The whole of a regular file of at most 1 MiB; false and the problem otherwise.
bool ReadWhole(int fd, const std::string& name, std::vector<std::uint8_t>& bytes,
               KitProblem& problem) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        problem = {name, "", std::strerror(errno)};
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = {name, "", "not a regular file"};
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > kMaxKitFileBytes) {
        problem = {name, "byte " + std::to_string(kMaxKitFileBytes),
                   "the file is " + std::to_string(size) +
                       " bytes; a kit's files are at most 1 MiB"};
        return false;
    }
    bytes.resize(size + 1); // one byte more, to see the file grow while it is read
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = read(fd, bytes.data() + got, bytes.size() - got);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            problem = {name, "", std::strerror(errno)};
            return false;
        }
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    if (got > size) {
        problem = {name, "byte " + std::to_string(size), "the file grew while it was read"};
        return false;
    }
    bytes.resize(got);
    return true;
}

// true with present false: no such file; false: refused, with the problem.
bool ReadNamed(int folder, const std::string& name, std::vector<std::uint8_t>& bytes, bool& present,
               KitProblem& problem) {
    present = false;
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        problem = {name, "",
                   errno == ELOOP ? "a symbolic link; a kit's files are its own"
                                  : std::strerror(errno)};
        return false;
    }
    present = ReadWhole(fd, name, bytes, problem);
    close(fd);
    return present;
}

} // namespace

bool LoadKitFolder(const char* folder, KitStorage& storage, KitProblem& problem) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = {"", "", std::strerror(errno)};
        return false;
    }
    static FolderFiles files;
    KitInput input;
    bool good = ReadNamed(fd, std::string(kKitTomlName), files.toml, input.tomlPresent, problem);
    for (std::size_t slot = 0; good && slot < kScreenSlotCount; ++slot) {
        const std::string name(kScreenNames[slot]);
        good = ReadNamed(fd, name + std::string(kBinSuffix), files.bin[slot],
                         input.binPresent[slot], problem) &&
               ReadNamed(fd, name + std::string(kAnsSuffix), files.ans[slot],
                         input.ansPresent[slot], problem);
        input.bin[slot] = files.bin[slot];
        input.ans[slot] = files.ans[slot];
    }
    close(fd);
    input.toml = files.toml;
    return good && ReadKit(input, storage, problem);
}

} // namespace appgen
