// A PNG logo decoded through libpng from the file's bytes in memory into fixed buffers: an
// indexed picture as its indexes plus its palette and transparency turned into RGBA, any
// other as 8-bit RGBA (grey spread to RGB, 16-bit levels cut to 8, no alpha opaque). The size
// is checked from the header before any pixel is decoded; then MapRgbaLogo maps the colours.
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <string>

#include "adintro/board_assets.h"

namespace adintro {

namespace {

inline constexpr std::size_t kWidthFieldOffset = 16; // signature, chunk length and type
inline constexpr std::size_t kHeightFieldOffset = 20;
inline constexpr png_alloc_size_t kMaxChunkBytes = kMaxAssetFileBytes; // text chunks included
inline constexpr std::uint8_t kOpaque = 0xFF;
inline constexpr int kPaletteEntries = 256;
inline constexpr std::size_t kRgbaRow = 4 * static_cast<std::size_t>(kLogoWidth);

// Some 180 KiB: one set, kept out of the stack.
struct PngBuffers {
    std::array<std::uint8_t, kLogoWidth * kLogoHeight> indexes{};
    std::array<std::uint8_t, 3 * kPaletteEntries> palette{};
    std::array<std::uint8_t, kPaletteEntries> alpha{};
    std::array<std::uint8_t, kRgbaRow * kLogoHeight> rgba{};
};
PngBuffers buffers;

struct PngDecode {
    explicit PngDecode(std::span<const std::uint8_t> file, PngBuffers& into)
        : bytes(file), buffers(into) {}
    PngDecode(const PngDecode&) = delete;
    PngDecode& operator=(const PngDecode&) = delete;
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0; // bytes libpng has taken: where a refusal is placed
    std::string error;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int height = 0;
    int entries = 0; // palette entries of an indexed picture, else 0
    PngBuffers& buffers;
    ~PngDecode() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

std::string At(std::size_t offset, const std::string& reason) {
    return "byte " + std::to_string(offset) + ": " + reason;
}

void TakeBytes(png_structp png, png_bytep out, png_size_t count) {
    auto& decode = *static_cast<PngDecode*>(png_get_io_ptr(png));
    if (count > decode.bytes.size() - decode.at) png_error(png, "the file ends inside the picture");
    std::memcpy(out, decode.bytes.data() + decode.at, count);
    decode.at += count;
}

[[noreturn]] void Refuse(png_structp png, png_const_charp message) {
    auto& decode = *static_cast<PngDecode*>(png_get_error_ptr(png));
    if (decode.error.empty()) decode.error = At(decode.at, message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

bool SizeFits(PngDecode& decode) {
    const png_uint_32 width = png_get_image_width(decode.png, decode.info);
    const png_uint_32 height = png_get_image_height(decode.png, decode.info);
    if (width != static_cast<png_uint_32>(kLogoWidth)) {
        decode.error = At(kWidthFieldOffset, "the picture is " + std::to_string(width) +
                                                 " columns wide; a logo is 320");
    } else if (height > static_cast<png_uint_32>(kLogoHeight)) {
        decode.error = At(kHeightFieldOffset, "the picture has " + std::to_string(height) +
                                                  " rows; a logo has 1 to 111");
    }
    decode.height = static_cast<int>(height);
    return decode.error.empty();
}

// One byte per pixel: the index of an indexed picture, else RGBA.
void SetTransforms(PngDecode& decode) {
    png_structp png = decode.png;
    if (png_get_color_type(png, decode.info) == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        png_colorp palette = nullptr;
        png_get_PLTE(png, decode.info, &palette, &decode.entries);
        decode.buffers.alpha.fill(kOpaque);
        for (int i = 0; i < decode.entries; ++i) {
            const auto at = static_cast<std::size_t>(3 * i);
            decode.buffers.palette[at] = palette[i].red;
            decode.buffers.palette[at + 1] = palette[i].green;
            decode.buffers.palette[at + 2] = palette[i].blue;
        }
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, decode.info, &alpha, &alphaCount, nullptr) != 0 && alpha != nullptr)
            std::copy_n(alpha, std::min(alphaCount, kPaletteEntries), decode.buffers.alpha.begin());
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, kOpaque, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, decode.info);
}

// libpng reports errors by longjmp: nothing with a destructor lives in this function.
bool DecodeRows(PngDecode& decode) {
    if (setjmp(png_jmpbuf(decode.png))) return false;
    png_set_read_fn(decode.png, &decode, TakeBytes);
    png_set_chunk_malloc_max(decode.png, kMaxChunkBytes);
    png_read_info(decode.png, decode.info);
    if (!SizeFits(decode)) return false;
    SetTransforms(decode);
    const std::size_t rowBytes = decode.entries > 0 ? kLogoWidth : kRgbaRow;
    if (png_get_rowbytes(decode.png, decode.info) != rowBytes)
        png_error(decode.png, "unexpected row size");
    std::array<png_bytep, kLogoHeight> rows{};
    std::uint8_t* base =
        decode.entries > 0 ? decode.buffers.indexes.data() : decode.buffers.rgba.data();
    for (std::size_t y = 0; y < static_cast<std::size_t>(decode.height); ++y)
        rows[y] = base + y * rowBytes;
    png_read_image(decode.png, rows.data());
    return true;
}

// The indexed picture's RGBA through its palette; an index past the palette is refused.
bool SpreadIndexes(PngDecode& decode) {
    const std::size_t pixels = static_cast<std::size_t>(kLogoWidth * decode.height);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        const int index = decode.buffers.indexes[pixel];
        if (index >= decode.entries) {
            decode.error = PixelPlace(pixel) + ": index " + std::to_string(index) +
                           " is past the palette's " + std::to_string(decode.entries) + " entries";
            return false;
        }
        const auto entry = static_cast<std::size_t>(index);
        std::copy_n(decode.buffers.palette.begin() + static_cast<long>(3 * entry), 3,
                    decode.buffers.rgba.begin() + static_cast<long>(4 * pixel));
        decode.buffers.rgba[4 * pixel + 3] = decode.buffers.alpha[entry];
    }
    return true;
}

} // namespace

bool ReadPngLogo(std::span<const std::uint8_t> bytes, LogoBytes& logo, std::string& error) {
    buffers = {};
    PngDecode decode(bytes, buffers);
    decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, Refuse, IgnoreWarning);
    if (decode.png != nullptr) decode.info = png_create_info_struct(decode.png);
    if (decode.info == nullptr) {
        error = "libpng could not start";
        return false;
    }
    if (!DecodeRows(decode) || (decode.entries > 0 && !SpreadIndexes(decode))) {
        error = decode.error;
        return false;
    }
    const auto pixels = static_cast<std::size_t>(kLogoWidth * decode.height);
    const RgbaLogo picture{
        decode.height, std::span(decode.buffers.rgba).first(4 * pixels),
        decode.entries > 0 ? std::span<const std::uint8_t>(decode.buffers.indexes).first(pixels)
                           : std::span<const std::uint8_t>(),
        std::span(decode.buffers.palette).first(3 * static_cast<std::size_t>(decode.entries))};
    return MapRgbaLogo(picture, logo, error);
}

} // namespace adintro
