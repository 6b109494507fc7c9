// PNG writing through libpng: indexed pictures with one palette chunk of 256 entries and one
// byte per pixel, and RGBA pictures with four bytes per pixel. The PNG is made in memory,
// then written to standard output ("-") or to a new file beside the name that takes the name
// only when it is complete (platform/new_file.h): a full disk or a kill never leaves a
// partial picture under the name.
#include "platform/kit/still_png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/file_errors.h"
#include "platform/kit/colour.h"
#include "platform/new_file.h"

namespace pc {

namespace {

constexpr std::string_view kStandardOutput = "-";

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> bytes;
    ~PngWriter() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto& bytes = static_cast<PngWriter*>(png_get_io_ptr(png))->bytes;
    bytes.insert(bytes.end(), data, data + size);
}

void NoFlush(png_structp) {}

std::array<png_color, kPaletteEntries> ConvertPalette(std::span<const std::uint8_t> dac) {
    std::array<png_color, kPaletteEntries> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i].red = pc::DacLevel8(dac[3 * i]);
        palette[i].green = pc::DacLevel8(dac[3 * i + 1]);
        palette[i].blue = pc::DacLevel8(dac[3 * i + 2]);
    }
    return palette;
}

// libpng reports errors by longjmp; nothing with a destructor lives inside this function.
// palette: the 256 entries of an indexed picture, null for RGBA.
bool WriteRows(PngWriter& writer, int width, int height, const png_color* palette,
               png_bytep* rows) {
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_set_write_fn(writer.png, &writer, AppendBytes, NoFlush);
    const int colourType = palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) png_set_PLTE(writer.png, writer.info, palette, kPaletteEntries);
    png_write_info(writer.png, writer.info);
    png_write_image(writer.png, rows);
    png_write_end(writer.png, writer.info);
    return true;
}

// A new file with the bytes, renamed onto the name; an existing name must be a plain file.
int WriteNewFile(int folder, const char* name, const std::vector<std::uint8_t>& bytes) {
    struct stat status {};
    if (fstatat(folder, name, &status, 0) == 0 && !S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? kFileErrorIsDirectory : kFileErrorNotPlainFile;
    NewFile file;
    int error = CreateNewFile(folder, name, file);
    if (error == 0) error = WriteAllBytes(file.descriptor, bytes.data(), bytes.size());
    if (error != 0) {
        DiscardNewFile(file, folder);
        return error;
    }
    return CommitNewFile(file, folder, name);
}

// The bytes under path, whole or not at all. Returns 0 or the reason (errno or one of
// dos_files.h). A file size limit is a write error (EFBIG) here, not the end of the process.
int WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (path == kStandardOutput) return WriteAllBytes(STDOUT_FILENO, bytes.data(), bytes.size());
    const std::size_t slash = path.rfind('/');
    const std::string folderPath =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return kFileErrorIsDirectory;
    const int folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno;
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    const int error = WriteNewFile(folder, name.c_str(), bytes);
    sigaction(SIGXFSZ, &previous, nullptr);
    close(folder);
    return error;
}

// pixels: height rows of rowBytes bytes each, already checked against the size.
bool WritePng(const std::string& path, int width, int height, std::size_t rowBytes,
              std::span<const std::uint8_t> pixels, const png_color* palette, std::string& error) {
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png != nullptr) writer.info = png_create_info_struct(writer.png);
    if (writer.info == nullptr) {
        error = "libpng could not start";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(pixels.data() + y * rowBytes);
    }
    if (!WriteRows(writer, width, height, palette, rows.data())) {
        error = path + ": PNG could not be made";
        return false;
    }
    const int written = WriteWhole(path, writer.bytes);
    if (written != 0) {
        error = (path == kStandardOutput ? std::string("standard output") : path) + ": " +
                FileErrorText(written);
        return false;
    }
    return true;
}

} // namespace

bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac,
                     std::string& error) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width * height) ||
        dac.size() < 3 * static_cast<std::size_t>(kPaletteEntries)) {
        error = "picture size does not match its pixels";
        return false;
    }
    const auto palette = ConvertPalette(dac);
    return WritePng(path, width, height, static_cast<std::size_t>(width), pixels, palette.data(),
                    error);
}

bool WriteRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> pixels, std::string& error) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "picture size does not match its pixels";
        return false;
    }
    return WritePng(path, width, height, 4 * static_cast<std::size_t>(width), pixels, nullptr,
                    error);
}

bool WriteStillPng(const Machine& machine, const std::string& path, std::string& error) {
    return WriteIndexedPng(path, kGraphicsWidth, kGraphicsHeight, machine.vga.frameBuffer,
                           machine.vga.dac, error);
}

} // namespace pc
