// The asset files: a board's logo or message read whole through the kit's small-file reader
// (a regular file only, opened without waiting, at most 1 MiB), and the export of the
// built-in ones into a folder, each file whole or not at all (platform/new_file.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "adintro/board_assets.h"
#include "platform/file_errors.h"
#include "platform/kit/small_file.h"
#include "platform/kit/still_png.h"
#include "platform/new_file.h"

namespace adintro {

namespace {

inline constexpr const char* kExportNames[] = {"logo.cel", "logo.png", "message.txt"};
inline constexpr char kLineFeed = '\n';
inline constexpr mode_t kFolderMode = 0777; // less the umask

std::array<std::uint8_t, kMaxAssetFileBytes + 1>
    fileBytes; // one past the limit shows a larger file

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// The file's bytes in fileBytes, or the reason after "path: ".
bool ReadAssetFile(const char* path, std::size_t& size, std::string& error) {
    pc::SmallFileRead read;
    const bool done = pc::ReadSmallFile(path, fileBytes, read);
    const std::string name = std::string(path) + ": ";
    if (!done && read.opened && !read.regular && read.error == 0) {
        error = name + "byte 0: " + KindOf(read.mode) + ", not a regular file";
    } else if (!done) {
        error = name + "byte 0: " + std::strerror(read.error);
    } else if (read.size > kMaxAssetFileBytes) {
        error =
            name + "byte " + std::to_string(kMaxAssetFileBytes) + ": the file is larger than 1 MiB";
    }
    size = read.size;
    return error.empty();
}

int WriteFile(int folder, const char* name, std::span<const std::uint8_t> bytes) {
    pc::NewFile file;
    int error = pc::CreateNewFile(folder, name, file);
    if (error == 0) error = pc::WriteAllBytes(file.descriptor, bytes.data(), bytes.size());
    if (error != 0) {
        pc::DiscardNewFile(file, folder);
        return error;
    }
    return pc::CommitNewFile(file, folder, name);
}

// The message as its file holds it: the characters, then one LF.
std::size_t MessageFileBytes(std::array<std::uint8_t, kMaxMessageLength + 1>& bytes) {
    const std::size_t length = BuiltInMessage[0];
    std::copy_n(BuiltInMessage.begin() + 1, length, bytes.begin());
    bytes[length] = static_cast<std::uint8_t>(kLineFeed);
    return length + 1;
}

bool OpenExportFolder(const std::string& folder, int& descriptor, std::string& error) {
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    for (const char* name : kExportNames) {
        struct stat status {};
        if (::fstatat(descriptor, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            error = folder + "/" + name + ": already there, and kept: nothing was exported";
            ::close(descriptor);
            return false;
        }
    }
    return true;
}

bool WriteExport(int descriptor, const std::string& folder, std::string& error) {
    int failed = WriteFile(descriptor, kExportNames[0], LogoPicture);
    if (failed != 0) {
        error = folder + "/" + kExportNames[0] + ": " + pc::FileErrorText(failed);
        return false;
    }
    const std::span<const std::uint8_t> picture(LogoPicture);
    if (!pc::WriteIndexedPng(
            folder + "/" + kExportNames[1], kLogoWidth, kLogoHeight,
            picture.subspan(kCelPixelOffset),
            picture.subspan(kCelPaletteOffset, kCelPixelOffset - kCelPaletteOffset), error))
        return false;
    std::array<std::uint8_t, kMaxMessageLength + 1> message{};
    const std::size_t size = MessageFileBytes(message);
    failed = WriteFile(descriptor, kExportNames[2], std::span(message).first(size));
    if (failed != 0) error = folder + "/" + kExportNames[2] + ": " + pc::FileErrorText(failed);
    return failed == 0;
}

} // namespace

bool LoadLogoFile(const char* path, LogoBytes& logo, std::string& error) {
    std::size_t size = 0;
    if (!ReadAssetFile(path, size, error)) return false;
    if (ReadLogo(std::span(fileBytes).first(size), logo, error)) return true;
    error = std::string(path) + ": " + error;
    return false;
}

bool LoadMessageFile(const char* path, CountedMessage& message, std::string& error) {
    std::size_t size = 0;
    if (!ReadAssetFile(path, size, error)) return false;
    if (ReadMessage(std::span(fileBytes).first(size), message, error)) return true;
    error = std::string(path) + ": " + error;
    return false;
}

bool ExportAssets(const std::string& folder, std::string& error) {
    int descriptor = -1;
    if (!OpenExportFolder(folder, descriptor, error)) return false;
    const bool written = WriteExport(descriptor, folder, error);
    ::close(descriptor);
    return written;
}

} // namespace adintro
