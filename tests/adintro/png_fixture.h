// Small PNG pictures made in a test, in memory, through libpng: indexed (with a palette and
// optional transparency), grey, RGB or RGBA, 8 bits per level, one row after another.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace adintro_test {

struct PngPicture {
    int width = 320;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGBA;
    std::vector<std::uint8_t> pixels; // width x height x channels bytes
    std::vector<png_color> palette;   // an indexed picture's
    std::vector<std::uint8_t> alpha;  // an indexed picture's tRNS, when not empty
    bool interlaced = false;          // Adam7
};

inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + size);
}

inline void NoPngFlush(png_structp) {}

inline int PngChannels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    default:
        return 1;
    }
}

inline bool WritePngRows(png_structp png, png_infop info, const PngPicture& picture,
                         std::vector<png_bytep>& rows, std::vector<std::uint8_t>& bytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &bytes, AppendPngBytes, NoPngFlush);
    png_set_check_for_invalid_index(png, 0); // a hostile picture may index past its palette
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.alpha.empty())
        png_set_tRNS(png, info, picture.alpha.data(), static_cast<int>(picture.alpha.size()),
                     nullptr);
    png_write_info(png, info);
    if (picture.interlaced) png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

// The picture's PNG file bytes; empty when libpng refused it.
inline std::vector<std::uint8_t> MakePng(const PngPicture& picture) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const std::size_t rowBytes =
        static_cast<std::size_t>(picture.width * PngChannels(picture.colourType));
    std::vector<std::uint8_t> pixels = picture.pixels;
    pixels.resize(rowBytes * static_cast<std::size_t>(picture.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * rowBytes;
    if (!WritePngRows(png, info, picture, rows, bytes)) bytes.clear();
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace adintro_test
