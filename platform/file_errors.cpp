// The plain-English reasons of the file errors, ours and the errno values a save meets.
#include "file_errors.h"

#include <cerrno>
#include <cstring>

namespace pc {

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
    case kFileErrorDanglingLink:
        return "the symbolic link points to nothing";
    case kFileErrorForeignLink:
        return "another user's link in a shared folder";
    case kFileErrorTooLarge:
        return "the file is too large";
    case kFileErrorTempNameTaken:
        return "another file took its temporary name";
    case kFileErrorNameTaken:
        return "that name is already taken";
    case kFileErrorHiddenName:
        return "a name may not start with a dot";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "the file size limit is reached";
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
    case ELOOP:
        return "too many symbolic links";
    case EINVAL:
        return "the name is not allowed here";
    default:
        return std::strerror(error);
    }
}

} // namespace pc
