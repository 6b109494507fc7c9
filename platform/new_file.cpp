// New files beside their target: O_TMPFILE + linkat + rename, or an exclusive temporary name.
#include "new_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr int kTempNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPrivateFileMode = 0600;
// Room for the temporary name's own characters: '.', ".<pid>-<n>~" (pid up to 10 digits).
constexpr int kTempNameOverhead = 20;

// O_TMPFILE is missing from the kernel (EISDIR) or the file system (EOPNOTSUPP).
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// ".<name>.<pid>-<attempt>~", the name cut so that the whole stays a valid file name.
void MakeTempName(const char* name, int attempt, NewFile& file) {
    std::snprintf(file.tempName, sizeof file.tempName, ".%.*s.%ld-%d~",
                  kMaxFileNameBytes - kTempNameOverhead, name, static_cast<long>(getpid()),
                  attempt);
}

int OpenUnderTempName(int directory, const char* name, NewFile& file, mode_t mode) {
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        MakeTempName(name, attempt, file);
        // O_EXCL never opens an existing name, a symbolic link included.
        file.descriptor =
            openat(directory, file.tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file.descriptor >= 0) return 0;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    file.tempName[0] = 0;
    return error;
}

// linkat through /proc (any user may link an O_TMPFILE file); without /proc, AT_EMPTY_PATH
// (which needs CAP_DAC_READ_SEARCH).
int LinkUnderTempName(int directory, const char* name, NewFile& file) {
    char procPath[32];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file.descriptor);
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        MakeTempName(name, attempt, file);
        if (linkat(AT_FDCWD, procPath, directory, file.tempName, AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             linkat(file.descriptor, "", directory, file.tempName, AT_EMPTY_PATH) == 0))
            return 0;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    file.tempName[0] = 0;
    return error;
}

// The temporary name still names this very file (in a folder others may write to, another
// user could have put something else there).
int CheckTempName(int directory, const NewFile& file) {
    struct stat named {};
    struct stat written {};
    if (fstatat(directory, file.tempName, &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (fstat(file.descriptor, &written) != 0) return errno;
    const bool same = named.st_dev == written.st_dev && named.st_ino == written.st_ino;
    return same ? 0 : kFileErrorTempNameTaken;
}

// renameat2 with RENAME_NOREPLACE; where the file system does not know it, linkat (which
// never replaces a name either) and unlink of the temporary name.
// (C libraries without renameat2, such as the web build's, take the second way at once.)
int RenameNoReplace(int directory, const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
    if (renameat2(directory, from, directory, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return kFileErrorNameTaken;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (linkat(directory, from, directory, to, 0) != 0)
        return errno == EEXIST ? kFileErrorNameTaken : errno;
    (void)unlinkat(directory, from, 0);
    return 0;
}

// The end of CommitNewFile, and with noReplace of CommitNewFileNoReplace (finalMode first).
int Commit(NewFile& file, int directory, const char* name, bool noReplace, mode_t finalMode) {
    int error = fsync(file.descriptor) == 0 ? 0 : errno;
    if (error == 0 && noReplace && fchmod(file.descriptor, finalMode) != 0) error = errno;
    if (error == 0 && file.anonymous) error = LinkUnderTempName(directory, name, file);
    if (error == 0) error = CheckTempName(directory, file);
    if (error == kFileErrorTempNameTaken) file.tempName[0] = 0; // not ours to remove
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && noReplace) {
        error = RenameNoReplace(directory, file.tempName, name);
    } else if (error == 0 && renameat(directory, file.tempName, directory, name) != 0) {
        error = errno;
    }
    if (error == 0) file.tempName[0] = 0;
    DiscardNewFile(file, directory);
    return error;
}

} // namespace

int CreateNewFile(int directory, const char* name, NewFile& file) {
    file = NewFile{};
    file.descriptor = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (file.descriptor >= 0) {
        file.anonymous = true;
        return 0;
    }
    if (!NoUnnamedFiles(errno)) return errno;
    return OpenUnderTempName(directory, name, file, kNewFileMode);
}

int CommitNewFile(NewFile& file, int directory, const char* name) {
    return Commit(file, directory, name, false, 0);
}

int CreatePrivateNewFile(int directory, const char* name, NewFile& file) {
    file = NewFile{};
    return OpenUnderTempName(directory, name, file, kPrivateFileMode);
}

int CommitNewFileNoReplace(NewFile& file, int directory, const char* name, mode_t finalMode) {
    return Commit(file, directory, name, true, finalMode);
}

void DiscardNewFile(NewFile& file, int directory) {
    if (file.tempName[0] != 0) (void)unlinkat(directory, file.tempName, 0);
    file.tempName[0] = 0;
    if (file.descriptor >= 0) (void)close(file.descriptor);
    file.descriptor = -1;
    file.anonymous = false;
}

int ProbeNewFile(int directory, const char* name) {
    NewFile probe;
    const int error = CreateNewFile(directory, name, probe);
    DiscardNewFile(probe, directory);
    return error;
}

int WriteAllBytes(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace pc
