// DOS text files on a POSIX file system, written through a temporary file beside the target.
//
// Data flow: WriteToFile turns LF into CR LF into the file's buffer; full buffers go to the
// temporary file; CloseFile flushes, syncs, closes and renames it over the target name. The
// first error stops all further writing and is what CloseFile reports.
#include "dos_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"

namespace pc {

namespace {

inline constexpr char kLineFeed = 10;
inline constexpr char kCarriageReturn = 13;
inline constexpr char kFolderSeparators[] = "/\\:";

// Writes all bytes, honouring an injected fault; returns 0 or the errno that stopped it.
int WriteAll(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    long& faultBudget = CurrentMachine().files.faultBudget;
    const int faultError = CurrentMachine().files.faultError;
    while (count > 0) {
        std::size_t chunk = count;
        if (faultBudget >= 0) {
            if (faultBudget == 0) return faultError;
            chunk = std::min(chunk, static_cast<std::size_t>(faultBudget));
        }
        const ssize_t written = write(descriptor, bytes, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (faultBudget >= 0) faultBudget -= written;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

void Flush(TextFile& file) {
    if (file.error == 0 && file.used > 0)
        file.error = WriteAll(file.descriptor, file.buffer, file.used);
    file.used = 0;
}

void PutByte(TextFile& file, std::uint8_t byte) {
    if (file.used == kFileBufferBytes) Flush(file);
    file.buffer[file.used++] = byte;
}

// The temporary name: ".<base>.<pid>-<n>" in the target's own folder, so the rename stays on
// one file system.
bool MakeTempName(TextFile& file, int attempt) {
    const char* slash = std::strrchr(file.targetName, '/');
    const int folderLength = slash ? static_cast<int>(slash - file.targetName + 1) : 0;
    const int written = std::snprintf(file.tempName, sizeof file.tempName, "%.*s.%s.%ld-%d~",
                                      folderLength, file.targetName, file.targetName + folderLength,
                                      static_cast<long>(getpid()), attempt);
    return written > 0 && static_cast<std::size_t>(written) < sizeof file.tempName;
}

// Where the form goes: the name itself, or the file a symbolic link of that name points to (so
// the link stays a link). An existing target must be a plain file the user may replace.
int ResolveTarget(int directory, const char* name, TextFile& file, mode_t& mode, bool& exists) {
    exists = false;
    std::memcpy(file.targetName, name, std::strlen(name) + 1);
    struct stat status {};
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(status.st_mode)) {
        char linkPath[PATH_MAX];
        char resolved[PATH_MAX];
        if (directory == AT_FDCWD)
            std::snprintf(linkPath, sizeof linkPath, "%s", name);
        else
            std::snprintf(linkPath, sizeof linkPath, "/proc/self/fd/%d/%s", directory, name);
        if (realpath(linkPath, resolved) == nullptr) return errno;
        if (std::strlen(resolved) > kMaxFileNameBytes) return ENAMETOOLONG;
        std::memcpy(file.targetName, resolved, std::strlen(resolved) + 1);
        if (stat(resolved, &status) != 0) return errno;
    }
    if (S_ISDIR(status.st_mode)) return kFileErrorIsDirectory;
    if (!S_ISREG(status.st_mode)) return kFileErrorNotPlainFile;
    if (faccessat(directory, file.targetName, W_OK, 0) != 0) return errno;
    mode = status.st_mode & 07777;
    exists = true;
    return 0;
}

// A folder part: a POSIX or DOS separator, or a DOS drive.
bool NamesFolder(const char* name) {
    return std::strpbrk(name, kFolderSeparators) != nullptr;
}

} // namespace

TextFile* CreateTextFile(const char* name, int& error) {
    error = 0;
    if (name == nullptr || name[0] == 0) {
        error = kFileErrorEmptyName;
        return nullptr;
    }
    if (std::strlen(name) > kMaxFileNameBytes) {
        error = ENAMETOOLONG;
        return nullptr;
    }
    if (!CurrentHost().FolderNamesAllowed() && NamesFolder(name)) {
        error = kFileErrorFolderName;
        return nullptr;
    }
    TextFile* file = nullptr;
    for (TextFile& slot : CurrentMachine().files.open)
        if (!slot.open && file == nullptr) file = &slot;
    if (file == nullptr) {
        error = EMFILE;
        return nullptr;
    }
    const int directory = CurrentHost().FileDirectory();
    *file = TextFile{};
    file->directory = directory;
    mode_t mode = 0;
    bool keepMode = false;
    error = ResolveTarget(directory, name, *file, mode, keepMode);
    if (error != 0) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!MakeTempName(*file, attempt)) {
            error = ENAMETOOLONG;
            return nullptr;
        }
        file->descriptor =
            openat(directory, file->tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file->descriptor >= 0 || errno != EEXIST) break;
    }
    if (file->descriptor < 0) {
        error = errno;
        return nullptr;
    }
    if (keepMode) (void)fchmod(file->descriptor, mode);
    file->open = true;
    return file;
}

void WriteToFile(TextFile* file, std::string_view bytes) {
    if (file == nullptr || !file->open) return;
    for (const char byte : bytes) {
        if (byte == kLineFeed) PutByte(*file, kCarriageReturn);
        PutByte(*file, static_cast<std::uint8_t>(byte));
    }
}

int CloseFile(TextFile* file) {
    if (file == nullptr || !file->open) return EBADF;
    Flush(*file);
    int error = file->error;
    if (error == 0 && fsync(file->descriptor) != 0) error = errno;
    if (close(file->descriptor) != 0 && error == 0) error = errno;
    if (error == 0 &&
        renameat(file->directory, file->tempName, file->directory, file->targetName) != 0)
        error = errno;
    if (error != 0) (void)unlinkat(file->directory, file->tempName, 0);
    file->open = false;
    file->descriptor = -1;
    if (error == 0) CurrentHost().FileSaved(file->targetName);
    return error;
}

const char* FileErrorText(int error) {
    switch (error) {
    case 0:
        return "no error";
    case kFileErrorEmptyName:
        return "no file name was typed";
    case kFileErrorIsDirectory:
        return "a directory has that name";
    case kFileErrorNotPlainFile:
        return "that name is not a plain file";
    case kFileErrorFolderName:
        return "a name here cannot have a folder part";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EROFS:
        return "the disk is write-protected";
    case EIO:
        return "a disk input/output error";
    case ENOENT:
        return "no such folder";
    case ENOTDIR:
        return "a part of the path is not a folder";
    case ENAMETOOLONG:
        return "the name is too long";
    case EINVAL:
        return "the name is not allowed here";
    default:
        return std::strerror(error);
    }
}

void AbandonOpenFiles() {
    Machine* machine = BoundMachine();
    if (machine == nullptr) return;
    for (TextFile& file : machine->files.open) {
        if (!file.open) continue;
        (void)unlinkat(file.directory, file.tempName, 0);
        (void)close(file.descriptor);
        file.open = false;
    }
}

} // namespace pc
