// Reading a PNG back in a test: size, colour type, palette and 8-bit pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc::test {

// Loads a PNG through libpng into plain fields that a test can compare. ReadPng returns false when
// the file cannot be opened or libpng reports an error, so check its result before using the
// fields.
struct PngImage {
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;
};

inline bool ReadPng(const std::string& path, PngImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // libpng reports an error by jumping back here with a non-zero value: the block is skipped, ok
    // stays false and the clean-up below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.colourType = png_get_color_type(png, info);
        image.bitDepth = png_get_bit_depth(png, info);
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) != 0)
            image.palette.assign(palette, palette + entries);
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < image.height; ++y) {
            // Takes one byte per pixel, which fits 8-bit palette or grey images. Rows are
            // appended, so pass a fresh image.
            image.pixels.insert(image.pixels.end(), rows[y], rows[y] + image.width);
        }
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

} // namespace pc::test
