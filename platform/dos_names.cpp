// The typed name's checks and the file table's slots, for both file layers (dos_names.h), and
// WriteToFile, which is the same for both: LF stored as CR LF in the open file's buffer.
#include "dos_names.h"

#include <cerrno>
#include <cstring>

#include "dos_files.h"
#include "host.h"

namespace pc {

namespace {

inline constexpr char kLineFeed = 10;
inline constexpr char kCarriageReturn = 13;
inline constexpr char kFolderSeparators[] = "/\\:"; // POSIX and DOS separators, a DOS drive

void PutByte(TextFile& file, std::uint8_t byte) {
    if (file.used == kFileBufferBytes) {
        if (file.error == 0) file.error = kFileErrorTooLarge;
        return;
    }
    file.buffer[file.used++] = byte;
}

} // namespace

int TakeTypedName(const char* typed, bool refuseFolders, bool callerRules,
                  char (&name)[kMaxFileNameBytes + 1]) {
    if (typed == nullptr) return kFileErrorEmptyName;
    std::size_t length = std::strlen(typed);
    if (length > kMaxFileNameBytes) return ENAMETOOLONG;
    while (length > 0 && typed[length - 1] == ' ') --length;
    std::memcpy(name, typed, length);
    name[length] = 0;
    if (name[0] == 0) return kFileErrorEmptyName;
    if (refuseFolders && std::strpbrk(name, kFolderSeparators) != nullptr)
        return kFileErrorFolderName;
    if (callerRules && name[0] == '.') return kFileErrorHiddenName;
    return 0;
}

TextFile* FreeTextFileSlot(int& error) {
    for (TextFile& slot : CurrentMachine().files.open) {
        if (slot.open) continue;
        slot = TextFile{};
        return &slot;
    }
    error = EMFILE;
    return nullptr;
}

void WriteToFile(TextFile* file, std::string_view bytes) {
    if (file == nullptr || !file->open) return;
    for (const char byte : bytes) {
        if (byte == kLineFeed) PutByte(*file, kCarriageReturn);
        PutByte(*file, static_cast<std::uint8_t>(byte));
    }
}

} // namespace pc
