// Opens each named file non-blocking (a FIFO never holds the run), takes regular files only,
// reads at most one byte more than the largest form of the kit in use, and hands the bytes to
// the form reader.
#include "read_forms.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "form_reader.h"
#include "kit.h"
#include "platform/kit/command_line.h"
#include "platform/kit/small_file.h"
#include "platform/pc.h"

namespace appgen {

namespace {

inline constexpr int kExitRead = 0;
inline constexpr int kExitRefused = 2;

// One more than a form can hold, so that a longer file shows where it stops being one.
std::array<std::uint8_t, pc::kFileBufferBytes + 1> fileBytes{};

void WriteToStandardOutput(void*, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void Refuse(const char* path, int line, std::string_view why) {
    const std::string shown = pc::cli::Printable(path);
    std::fprintf(stderr, "appgen: %s: line %d: %.*s\n", shown.c_str(), line,
                 static_cast<int>(why.size()), why.data());
}

void RefuseWithError(const char* path, int error) {
    const std::string shown = pc::cli::Printable(path);
    std::fprintf(stderr, "appgen: %s: %s\n", shown.c_str(), std::strerror(error));
}

// The file's bytes in fileBytes (one more than the largest form, to tell a longer file), or
// -1 once refused.
long ReadFormFile(const char* path) {
    pc::SmallFileRead read;
    const std::span<std::uint8_t> buffer(fileBytes.data(), LargestFormBytes(ActiveKit()) + 1);
    if (pc::ReadSmallFile(path, buffer, read)) return static_cast<long>(read.size);
    if (read.error != 0) {
        RefuseWithError(path, read.error);
    } else if (S_ISDIR(read.mode)) {
        Refuse(path, 1, "a folder, not a form");
    } else {
        Refuse(path, 1, "not a regular file");
    }
    return -1;
}

bool ReadForm(const char* path, bool json) {
    const long size = ReadFormFile(path);
    if (size < 0) return false;
    const std::span<const std::uint8_t> bytes(fileBytes.data(), static_cast<std::size_t>(size));
    const FormLayout layout = CheckForm(bytes);
    if (layout.failedLine != 0) {
        Refuse(path, layout.failedLine, layout.why);
        return false;
    }
    const FormSink sink{WriteToStandardOutput, nullptr};
    if (json) {
        WriteFormJson(bytes, layout, path, sink);
    } else {
        WriteFormText(bytes, sink);
    }
    return true;
}

} // namespace

int ReadForms(std::span<const char* const> paths, bool json) {
    int status = kExitRead;
    for (const char* const path : paths)
        if (!ReadForm(path, json)) status = kExitRefused;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "appgen: standard output: %s\n", std::strerror(errno));
        status = kExitRefused;
    }
    return status;
}

} // namespace appgen
