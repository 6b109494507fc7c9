// PNG writing through libpng: indexed pictures with one palette chunk of 256 entries and one
// byte per pixel, and RGBA pictures with four bytes per pixel.
#include "platform/kit/still_png.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kit/colour.h"

namespace pc {

namespace {

struct PngWriter {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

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
    png_init_io(writer.png, writer.file);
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

// pixels: height rows of rowBytes bytes each, already checked against the size.
bool WritePng(const std::string& path, int width, int height, std::size_t rowBytes,
              std::span<const std::uint8_t> pixels, const png_color* palette, std::string& error) {
    PngWriter writer;
    writer.file = std::fopen(path.c_str(), "wb");
    if (writer.file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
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
        error = path + ": PNG could not be written";
        return false;
    }
    const bool written = std::ferror(writer.file) == 0;
    const bool closed = std::fclose(writer.file) == 0;
    writer.file = nullptr;
    if (!written || !closed) {
        error = path + ": " + std::strerror(errno);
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
