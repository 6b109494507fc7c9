// The kit folder on disk: opened once, then only the names of the fixed list are opened under
// its descriptor (openat, O_NOFOLLOW: a link is refused, never followed, and no name of the
// kit's own choosing is ever a path). Each file is a regular file of at most 1 MiB, read whole;
// the bytes then go to ReadKit.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "kit_reader.h"
#include "platform/kit/small_file.h"

namespace appgen {

namespace {

struct FolderFiles {
    std::vector<std::uint8_t> toml;
    std::array<std::vector<std::uint8_t>, kScreenSlotCount> bin;
    std::array<std::vector<std::uint8_t>, kScreenSlotCount> ans;
};

// One more byte than a kit's file may have, to see a file grow while it is read.
std::array<std::uint8_t, kMaxKitFileBytes + 1> fileBuffer;

// The whole of a regular file of at most 1 MiB under folder, never through a link; true with
// present false: no such file; false: refused, with the problem.
bool ReadNamed(int folder, const std::string& name, std::vector<std::uint8_t>& bytes, bool& present,
               KitProblem& problem) {
    present = false;
    pc::SmallFileRead read;
    const bool done = pc::ReadSmallFileIn(folder, name.c_str(), fileBuffer, read);
    if (!read.opened) {
        if (read.error == ENOENT) return true;
        problem = {name, "",
                   read.error == ELOOP ? "a symbolic link; a kit's files are its own"
                                       : std::strerror(read.error)};
        return false;
    }
    if (!read.regular) {
        problem = {name, "", read.error != 0 ? std::strerror(read.error) : "not a regular file"};
        return false;
    }
    const auto size = static_cast<std::size_t>(read.fileSize);
    if (size > kMaxKitFileBytes) {
        problem = {name, "byte " + std::to_string(kMaxKitFileBytes),
                   "the file is " + std::to_string(size) +
                       " bytes; a kit's files are at most 1 MiB"};
        return false;
    }
    if (!done) {
        problem = {name, "", std::strerror(read.error)};
        return false;
    }
    if (read.size > size) {
        problem = {name, "byte " + std::to_string(size), "the file grew while it was read"};
        return false;
    }
    bytes.assign(fileBuffer.begin(), fileBuffer.begin() + static_cast<long>(read.size));
    present = true;
    return true;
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
