// DOS text files kept in a folder in memory: the file layer of dos_files.h for a build with
// no file system (the web page), chosen at build time in place of dos_files.cpp and
// new_file.cpp.
//
// Data flow: CreateTextFile checks the name by the rules of the POSIX layer (trailing blanks
// dropped, an empty name, a folder part, a caller's hidden or taken name refused; "." and ".."
// are the folder itself); WriteToFile (dos_names.cpp) turns LF into CR LF into the file's buffer,
// as there; CloseFile copies the buffer whole into the folder's file of that name, honouring the
// machine's injected write fault, so a failed save leaves the folder as it was. The host
// hears the name alone: the folder has no path.
#include <array>
#include <cerrno>
#include <cstring>

#include "dos_files.h"
#include "dos_names.h"
#include "host.h"
#include "memory_files.h"

namespace pc {

namespace {

struct MemoryFile {
    bool used = false;
    char name[kMaxFileNameBytes + 1] = {};
    std::uint8_t bytes[kFileBufferBytes] = {};
    std::size_t size = 0;
};

struct MemoryFolder {
    std::array<MemoryFile, kMemoryFolderFiles> files{};
    int lastSaved = -1; // index into files, -1 before the first save
};

MemoryFolder folder;

bool CallerRules() {
    return CurrentHost().FileNameRules() == NameRules::Caller;
}

int FindFile(const char* name) {
    for (int i = 0; i < kMemoryFolderFiles; ++i) {
        const MemoryFile& file = folder.files[static_cast<std::size_t>(i)];
        if (file.used && std::strcmp(file.name, name) == 0) return i;
    }
    return -1;
}

int FreeFile() {
    for (int i = 0; i < kMemoryFolderFiles; ++i)
        if (!folder.files[static_cast<std::size_t>(i)].used) return i;
    return -1;
}

bool NamesTheFolder(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Points the file at the typed name, with the POSIX layer's refusals. The folder has no
// folders, so a folder part is refused whatever the host allows.
int Target(TextFile& file, const char* typed) {
    const bool callerRules = CallerRules();
    char name[kMaxFileNameBytes + 1];
    const int refused = TakeTypedName(typed, true, callerRules, name);
    if (refused != 0) return refused;
    if (NamesTheFolder(name)) return kFileErrorIsDirectory;
    if (callerRules && FindFile(name) >= 0) return kFileErrorNameTaken;
    std::memcpy(file.targetName, name, std::strlen(name) + 1);
    return 0;
}

// An injected fault stops the save when it comes before the last byte; it is spent then.
int WriteFault(std::size_t count) {
    DosFiles& files = CurrentMachine().files;
    if (files.faultBudget < 0) return 0;
    if (static_cast<std::size_t>(files.faultBudget) >= count) {
        files.faultBudget -= static_cast<long>(count);
        return 0;
    }
    files.faultBudget = -1;
    return files.faultError;
}

int Save(const TextFile& file) {
    if (file.error != 0) return file.error;
    int index = FindFile(file.targetName);
    if (index >= 0 && CallerRules()) return kFileErrorNameTaken; // taken since it was named
    if (index < 0) index = FreeFile();
    if (index < 0) return ENOSPC;
    const int error = WriteFault(file.used);
    if (error != 0) return error;
    MemoryFile& saved = folder.files[static_cast<std::size_t>(index)];
    saved.used = true;
    std::memcpy(saved.name, file.targetName, sizeof saved.name);
    std::memcpy(saved.bytes, file.buffer, file.used);
    saved.size = file.used;
    folder.lastSaved = index;
    return 0;
}

} // namespace

TextFile* CreateTextFile(const char* name, int& error) {
    TextFile* file = FreeTextFileSlot(error);
    if (file == nullptr) return nullptr;
    error = Target(*file, name);
    if (error != 0) return nullptr;
    file->open = true;
    return file;
}

int CloseFile(TextFile* file) {
    if (file == nullptr || !file->open) return EBADF;
    const int error = Save(*file);
    if (error != 0) return error;
    CurrentHost().FileSaved(file->targetName);
    file->open = false;
    return 0;
}

int RetargetTextFile(TextFile* file, const char* name) {
    if (file == nullptr || !file->open) return EBADF;
    return Target(*file, name);
}

void DiscardTextFile(TextFile* file) {
    if (file != nullptr) file->open = false;
}

int TextFilePath(const TextFile* file, char* out, std::size_t capacity) {
    if (file == nullptr || !file->open || capacity == 0) return EBADF;
    const std::size_t length = std::strlen(file->targetName);
    if (length >= capacity) return ENAMETOOLONG;
    std::memcpy(out, file->targetName, length + 1);
    return 0;
}

void AbandonOpenFiles() {
    Machine* machine = BoundMachine();
    if (machine == nullptr) return;
    for (TextFile& file : machine->files.open) file.open = false;
}

bool FindMemoryFile(const char* name, std::span<const std::uint8_t>& bytes) {
    const int index = FindFile(name);
    if (index < 0) return false;
    const MemoryFile& file = folder.files[static_cast<std::size_t>(index)];
    bytes = std::span<const std::uint8_t>(file.bytes, file.size);
    return true;
}

const char* LastSavedMemoryFile() {
    if (folder.lastSaved < 0) return nullptr;
    return folder.files[static_cast<std::size_t>(folder.lastSaved)].name;
}

int MemoryFileCount() {
    int count = 0;
    for (const MemoryFile& file : folder.files) count += file.used ? 1 : 0;
    return count;
}

void ClearMemoryFolder() {
    folder = MemoryFolder{};
}

} // namespace pc
