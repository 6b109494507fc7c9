// A board's own logo and message for adintro in a web page (the adintro_board module only).
// The page fetches the files of ?logo= and ?message= and puts each one's bytes where
// tavik_board_file gives room; tavik_board_read then reads them with the readers adintro
// --logo and --message use (board_assets.h), into the logo and message the intro shows. A
// PNG logo is decoded by the browser (the page's module carries no PNG decoder): the page
// hands its 8-bit RGBA rows to tavik_board_read_rgba, which checks the size as a PNG's
// header is checked and maps the colours with MapRgbaLogo. The page then starts the intro.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "adintro/board_assets.h"
#include "platform/kit/command_line.h"

namespace {

enum BoardFile { kLogoFile, kMessageFile };

// Where a PNG's header holds its width and height (the IHDR chunk's first fields).
constexpr std::size_t kPngWidthOffset = 16;
constexpr std::size_t kPngHeightOffset = 20;
constexpr std::size_t kPathBytes = 1024;
constexpr std::size_t kRgbaBytes = 4 * adintro::kLogoWidth * adintro::kLogoHeight;

std::array<std::uint8_t, adintro::kMaxAssetFileBytes> fileBytes{};
std::size_t fileSize = 0;
bool fileTooLarge = false;
std::array<std::uint8_t, kRgbaBytes> rgbaBytes{};
std::array<char, kPathBytes> path{};
std::string problemText;

std::string At(std::size_t offset, const std::string& reason) {
    return "byte " + std::to_string(offset) + ": " + reason;
}

// "PATH: REASON", as adintro prints it after "adintro: ".
int Refused(const std::string& reason) {
    path.back() = '\0';
    problemText = pc::cli::Printable(path.data()) + ": " + reason;
    return 0;
}

} // namespace

// ReadLogo's PNG branch: the page hands a PNG's decoded rows to tavik_board_read_rgba and
// only a CEL's bytes to tavik_board_read, so this answers only a PNG the browser could not
// decode.
bool adintro::ReadPngLogo(std::span<const std::uint8_t>, LogoBytes&, std::string& error) {
    error = At(0, "the browser could not decode the PNG");
    return false;
}

// Where the page writes the file's address as given (UTF-8, NUL-ended), which a refusal names.
extern "C" EMSCRIPTEN_KEEPALIVE char* tavik_board_path() {
    return path.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int tavik_board_path_capacity() {
    return static_cast<int>(path.size());
}

// Room for the next file's `size` bytes; null when it is larger than a board's file may be
// (tavik_board_read then refuses it).
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* tavik_board_file(int size) {
    fileTooLarge = size < 0 || static_cast<std::size_t>(size) > fileBytes.size();
    fileSize = fileTooLarge ? 0 : static_cast<std::size_t>(size);
    return fileTooLarge ? nullptr : fileBytes.data();
}

// Reads the file last given room as the logo (0) or the message (1): 1 taken, 0 refused.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_board_read(int kind) {
    if (fileTooLarge)
        return Refused(At(adintro::kMaxAssetFileBytes, "the file is larger than 1 MiB"));
    const std::span<const std::uint8_t> bytes(fileBytes.data(), fileSize);
    std::string error;
    const bool taken = kind == kLogoFile ? adintro::ReadLogo(bytes, adintro::boardLogo, error)
                       : kind == kMessageFile
                           ? adintro::ReadMessage(bytes, adintro::scrollMessage, error)
                           : false;
    return taken ? 1 : Refused(error);
}

// Where the page puts a decoded PNG's rows (320 columns, at most 111 rows, 8-bit RGBA).
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* tavik_board_rgba() {
    return rgbaBytes.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int tavik_board_rgba_capacity() {
    return static_cast<int>(rgbaBytes.size());
}

// The decoded PNG as the logo: 1 taken, 0 refused.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_board_read_rgba(int width, int height) {
    if (width != adintro::kLogoWidth)
        return Refused(At(kPngWidthOffset, "the picture is " + std::to_string(width) +
                                               " columns wide; a logo is 320"));
    if (height < 1 || height > adintro::kLogoHeight)
        return Refused(At(kPngHeightOffset, "the picture has " + std::to_string(height) +
                                                " rows; a logo has 1 to 111"));
    const auto pixels = static_cast<std::size_t>(width * height);
    const adintro::RgbaLogo picture{height, std::span(rgbaBytes).first(4 * pixels), {}, {}};
    std::string error;
    return adintro::MapRgbaLogo(picture, adintro::boardLogo, error) ? 1 : Refused(error);
}

// The refusal of the last tavik_board_read or tavik_board_read_rgba.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavik_board_problem() {
    return problemText.c_str();
}
