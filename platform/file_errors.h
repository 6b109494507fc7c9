// The reasons a file cannot be made or saved: an errno value (positive), or one of the codes
// of our own below (negative), never 0. The DOS files (dos_files.h), the new-file layer
// (new_file.h) and the stills all return them, and FileErrorText words any of them.
#pragma once

namespace pc {

inline constexpr int kFileErrorEmptyName = -1;
inline constexpr int kFileErrorIsDirectory = -2;
inline constexpr int kFileErrorNotPlainFile = -3; // a device, a pipe, a socket
inline constexpr int kFileErrorFolderName = -4;   // a folder part where the host allows none
// Another file stood under the temporary name when it was to be renamed onto the target.
inline constexpr int kFileErrorTempNameTaken = -10;
inline constexpr int kFileErrorDanglingLink = -11; // a symbolic link to no file
inline constexpr int kFileErrorForeignLink = -12;  // another user's link in a shared folder
inline constexpr int kFileErrorTooLarge = -13;     // more than kFileBufferBytes of content
// A file of that name exists (or came to exist while the form was written).
inline constexpr int kFileErrorNameTaken = -14;
inline constexpr int kFileErrorHiddenName = -16; // a caller's name starting with a dot

// A short, plain-English reason for any of them (0 is "no error").
const char* FileErrorText(int error);

} // namespace pc
