// DOS text files on a POSIX file system, held in memory and written out whole when closed.
//
// Data flow: CreateTextFile walks the name to its folder and last component (following
// links by the shared-folder rule) and checks that a file can be written there; WriteToFile
// turns LF into CR LF into the file's buffer; CloseFile writes the buffer, by a new file
// renamed over the target or into the target in place (see dos_files.h), honouring the
// machine's injected write fault. A caller's name (host.h) skips the walk: it is one plain
// name in the host's folder, and its file is written by the caller's rules of new_file.h.
#include "dos_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos_names.h"
#include "host.h"

namespace pc {

namespace {

inline constexpr int kMaxLinksFollowed = 40;    // the kernel's own limit
inline constexpr mode_t kCallerFileMode = 0644; // less the umask

bool CallerRules() {
    return CurrentHost().FileNameRules() == NameRules::Caller;
}

// The mode a caller's form takes with its name.
mode_t CallerFinalMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return kCallerFileMode & ~mask;
}

// Writes all bytes, honouring an injected fault; returns 0 or the errno that stopped it.
int WriteWithFault(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    DosFiles& files = CurrentMachine().files;
    if (files.faultBudget < 0) return WriteAllBytes(descriptor, bytes, count);
    const std::size_t allowed = std::min(count, static_cast<std::size_t>(files.faultBudget));
    const int error = WriteAllBytes(descriptor, bytes, allowed);
    files.faultBudget -= static_cast<long>(allowed);
    if (error != 0 || allowed == count) return error;
    files.faultBudget = -1;
    return files.faultError;
}

int OpenFolder(int at, const char* path) {
    const int folder = openat(at, path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return folder >= 0 ? folder : -errno;
}

// fs.protected_symlinks: in a sticky, world-writable folder a link is followed only when its
// owner is the one who follows it or the folder's owner.
bool MayFollowLink(const struct stat& folder, const struct stat& link) {
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
    return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// A path walked component by component. `linkEnd` marks how much of `path` (from the start)
// is the text of the last link followed: what is missing there, a link points to in vain.
struct Walk {
    char path[PATH_MAX] = {};
    std::size_t at = 0;
    std::size_t linkEnd = 0;
    int folder = -1;
    int links = 0;
};

// Replaces the component that ends at `end` by the link's text; returns 0 or the error.
int FollowLink(Walk& walk, const char* component, const struct stat& linkStatus, std::size_t end) {
    struct stat folderStatus {};
    if (fstat(walk.folder, &folderStatus) != 0) return errno;
    if (!MayFollowLink(folderStatus, linkStatus)) return kFileErrorForeignLink;
    if (++walk.links > kMaxLinksFollowed) return ELOOP;
    char joined[PATH_MAX];
    const ssize_t length = readlinkat(walk.folder, component, joined, sizeof joined);
    if (length < 0) return errno;
    const std::size_t restLength = std::strlen(walk.path + end);
    if (static_cast<std::size_t>(length) + restLength >= sizeof joined) return ENAMETOOLONG;
    std::memcpy(joined + length, walk.path + end, restLength + 1);
    std::memcpy(walk.path, joined, static_cast<std::size_t>(length) + restLength + 1);
    walk.at = 0;
    walk.linkEnd = static_cast<std::size_t>(length);
    if (walk.path[0] == '/') {
        const int root = OpenFolder(AT_FDCWD, "/");
        if (root < 0) return -root;
        close(walk.folder);
        walk.folder = root;
    }
    return 0;
}

// One step of the walk. Returns true when it is over: error 0 with walk.folder the last
// component's folder and `last` its name, or the reason it stopped.
bool Step(Walk& walk, char (&last)[kMaxFileNameBytes + 1], int& error) {
    while (walk.path[walk.at] == '/') ++walk.at;
    if (walk.path[walk.at] == 0) {
        error = kFileErrorIsDirectory; // the name ends in a folder
        return true;
    }
    const std::size_t end = walk.at + std::strcspn(walk.path + walk.at, "/");
    const std::size_t length = end - walk.at;
    if (length > static_cast<std::size_t>(kMaxFileNameBytes)) {
        error = ENAMETOOLONG;
        return true;
    }
    char component[kMaxFileNameBytes + 1];
    std::memcpy(component, walk.path + walk.at, length);
    component[length] = 0;
    const bool isLast = walk.path[end] == 0;
    const bool fromLink = walk.at < walk.linkEnd;
    struct stat status {};
    if (fstatat(walk.folder, component, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int lookup = errno;
        error = lookup;
        if (lookup == ENOENT && fromLink) error = kFileErrorDanglingLink;
        if (lookup == ENOENT && isLast && !fromLink) error = 0; // a new file
        if (error == 0) std::memcpy(last, component, length + 1);
        return true;
    }
    if (S_ISLNK(status.st_mode)) {
        error = FollowLink(walk, component, status, end);
        return error != 0;
    }
    if (isLast) {
        std::memcpy(last, component, length + 1);
        error = 0;
        return true;
    }
    const int next = OpenFolder(walk.folder, component);
    if (next < 0) {
        error = -next;
        return true;
    }
    close(walk.folder);
    walk.folder = next;
    walk.at = end;
    return false;
}

// A caller's name in the host's folder: nothing of that name may exist there, a symbolic
// link included (it is never followed). On success `folder` is an O_PATH descriptor the
// caller owns.
int CallerTarget(int base, const char* name, int& folder) {
    folder = OpenFolder(base, ".");
    if (folder < 0) return -folder;
    struct stat status {};
    int error = 0;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        error = kFileErrorNameTaken;
    else if (errno != ENOENT)
        error = errno;
    if (error != 0) {
        close(folder);
        folder = -1;
    }
    return error;
}

// Walks name from the host's folder to the folder and name of the file it stands for.
// On success `folder` is an O_PATH descriptor the caller owns.
int ResolveTarget(int base, const char* name, int& folder, char (&last)[kMaxFileNameBytes + 1]) {
    Walk walk;
    std::memcpy(walk.path, name, std::strlen(name) + 1);
    walk.folder = OpenFolder(name[0] == '/' ? AT_FDCWD : base, name[0] == '/' ? "/" : ".");
    if (walk.folder < 0) return -walk.folder;
    int error = 0;
    while (!Step(walk, last, error)) {
    }
    if (error != 0) {
        close(walk.folder);
        return error;
    }
    folder = walk.folder;
    return 0;
}

// The target as it stands now: absent (or a link that appeared since, which a rename
// replaces without following), or a plain file the user may write.
int CheckTarget(const TextFile& file, struct stat& status, bool& exists) {
    exists = false;
    if (fstatat(file.directory, file.targetName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (CallerRules()) return kFileErrorNameTaken; // another caller's form, or a planted link
    if (S_ISLNK(status.st_mode)) return 0;
    if (S_ISDIR(status.st_mode)) return kFileErrorIsDirectory;
    if (!S_ISREG(status.st_mode)) return kFileErrorNotPlainFile;
    if (faccessat(file.directory, file.targetName, W_OK, 0) != 0) // a plain file, no link
        return errno;
    exists = true;
    return 0;
}

// Renaming a new file over it would cut its other hard links or change its owner.
bool KeepsItsInode(const struct stat& status) {
    return status.st_nlink > 1 || status.st_uid != geteuid();
}

bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM;
}

int OpenInPlace(const TextFile& file) {
    const int descriptor =
        openat(file.directory, file.targetName, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    return descriptor >= 0 ? descriptor : -errno;
}

// Whether CloseFile could write the file now: by a new file, or in place.
int CheckWritable(const TextFile& file) {
    struct stat status {};
    bool exists = false;
    int error = CheckTarget(file, status, exists);
    if (error != 0) return error;
    if (!exists || !KeepsItsInode(status)) {
        error = ProbeNewFile(file.directory, file.targetName);
        if (error == 0 || !exists || !FolderRefusesNewFiles(error)) return error;
    }
    const int descriptor = OpenInPlace(file);
    if (descriptor < 0) return -descriptor;
    close(descriptor);
    return 0;
}

// Points the file at the typed name: resolves it and checks that it can be written. A
// caller's name (no folder part: the host allows none) names no hidden file either.
int Target(TextFile& file, const char* typed, int base) {
    const bool callerRules = CallerRules(); // a caller's name never names a folder
    char name[kMaxFileNameBytes + 1];
    const int refused =
        TakeTypedName(typed, callerRules || !CurrentHost().FolderNamesAllowed(), callerRules, name);
    if (refused != 0) return refused;
    if (file.directory >= 0) close(file.directory);
    file.directory = -1;
    int folder = -1;
    int error = 0;
    if (callerRules) {
        error = CallerTarget(base, name, folder);
        if (error == 0) std::memcpy(file.targetName, name, std::strlen(name) + 1);
    } else {
        error = ResolveTarget(base, name, folder, file.targetName);
    }
    if (error != 0) return error;
    file.directory = folder;
    return CheckWritable(file);
}

// The whole content into the target itself: from the start, then cut to its length.
int WriteInPlace(TextFile& file) {
    const int descriptor = OpenInPlace(file);
    if (descriptor < 0) return -descriptor;
    file.saving.descriptor = descriptor;
    int error = WriteWithFault(descriptor, file.buffer, file.used);
    if (error == 0 && ftruncate(descriptor, static_cast<off_t>(file.used)) != 0) error = errno;
    if (error == 0 && fsync(descriptor) != 0) error = errno;
    file.saving.descriptor = -1;
    if (close(descriptor) != 0 && error == 0) error = errno;
    return error;
}

// A new file with the content, renamed over the target; it keeps a replaced file's mode and
// (where the user may set it) group.
int WriteReplacement(TextFile& file, const struct stat& status, bool exists) {
    int error = CreateNewFile(file.directory, file.targetName, file.saving);
    if (error != 0) return exists && FolderRefusesNewFiles(error) ? WriteInPlace(file) : error;
    if (exists) {
        // Best effort: a group the user is not in leaves the new file in the user's own.
        [[maybe_unused]] const int moded = fchmod(file.saving.descriptor, status.st_mode & 07777);
        [[maybe_unused]] const int grouped =
            fchown(file.saving.descriptor, static_cast<uid_t>(-1), status.st_gid);
    }
    error = WriteWithFault(file.saving.descriptor, file.buffer, file.used);
    if (error != 0) {
        DiscardNewFile(file.saving, file.directory);
        return error;
    }
    return CommitNewFile(file.saving, file.directory, file.targetName);
}

// A caller's form: a private new file that takes the name only where nothing has it.
int WriteCallerFile(TextFile& file) {
    int error = CreatePrivateNewFile(file.directory, file.targetName, file.saving);
    if (error != 0) return error;
    error = WriteWithFault(file.saving.descriptor, file.buffer, file.used);
    if (error != 0) {
        DiscardNewFile(file.saving, file.directory);
        return error;
    }
    return CommitNewFileNoReplace(file.saving, file.directory, file.targetName, CallerFinalMode());
}

int Save(TextFile& file) {
    if (file.error != 0) return file.error;
    struct stat status {};
    bool exists = false;
    const int error = CheckTarget(file, status, exists);
    if (error != 0) return error;
    if (CallerRules()) return WriteCallerFile(file);
    if (exists && KeepsItsInode(status)) return WriteInPlace(file);
    return WriteReplacement(file, status, exists);
}

// The file's folder's absolute path (read through /proc/self/fd) and its name.
int WholePath(const TextFile& file, char* out, std::size_t capacity) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file.directory);
    char folder[PATH_MAX];
    const ssize_t length = readlink(link, folder, sizeof folder - 1);
    if (length < 0) return errno;
    folder[length] = 0;
    const char* separator = length == 1 && folder[0] == '/' ? "" : "/";
    const int written = std::snprintf(out, capacity, "%s%s%s", folder, separator, file.targetName);
    return written >= 0 && static_cast<std::size_t>(written) < capacity ? 0 : ENAMETOOLONG;
}

// Tells the host the real path of the file now complete under its name: its folder's path
// (read through /proc/self/fd) and the name; the name alone where the folder's path cannot
// be read.
void TellHostSaved(const TextFile& file) {
    char path[PATH_MAX + kMaxFileNameBytes + 2];
    if (WholePath(file, path, sizeof path) != 0)
        std::snprintf(path, sizeof path, "%s", file.targetName);
    CurrentHost().FileSaved(path);
}

void Release(TextFile& file) {
    DiscardNewFile(file.saving, file.directory);
    if (file.directory >= 0) (void)close(file.directory);
    file.directory = -1;
    file.open = false;
}

} // namespace

TextFile* CreateTextFile(const char* name, int& error) {
    TextFile* file = FreeTextFileSlot(error);
    if (file == nullptr) return nullptr;
    error = Target(*file, name, CurrentHost().FileDirectory());
    if (error != 0) {
        Release(*file);
        return nullptr;
    }
    file->open = true;
    return file;
}

int CloseFile(TextFile* file) {
    if (file == nullptr || !file->open) return EBADF;
    const int error = Save(*file);
    if (error != 0) return error;
    TellHostSaved(*file);
    Release(*file);
    return 0;
}

int RetargetTextFile(TextFile* file, const char* name) {
    if (file == nullptr || !file->open) return EBADF;
    return Target(*file, name, CurrentHost().FileDirectory());
}

void DiscardTextFile(TextFile* file) {
    if (file != nullptr && file->open) Release(*file);
}

int TextFilePath(const TextFile* file, char* out, std::size_t capacity) {
    if (file == nullptr || !file->open || capacity == 0) return EBADF;
    if (!CallerRules() && CurrentHost().FolderNamesAllowed())
        return WholePath(*file, out, capacity);
    const int written = std::snprintf(out, capacity, "%s", file->targetName);
    return written >= 0 && static_cast<std::size_t>(written) < capacity ? 0 : ENAMETOOLONG;
}

void AbandonOpenFiles() {
    Machine* machine = BoundMachine();
    if (machine == nullptr) return;
    for (TextFile& file : machine->files.open)
        if (file.open) Release(file);
}

} // namespace pc
