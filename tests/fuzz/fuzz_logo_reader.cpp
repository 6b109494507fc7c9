// The logo readers (CEL and PNG) on any bytes. The first byte chooses the input: 0, the bytes
// that follow as they are; 1, the built-in CEL changed by the bytes that follow taken as
// triples (offset low, offset high, new byte); 2, a well-formed PNG made from the bytes that
// follow (colour type, rows, palette size, then levels), so that most inputs reach the colour
// rules; 3, that PNG changed by triples as the CEL is.
//
// Invariants: a refusal names a byte or a pixel's row and leaves the logo as it was; an accepted
// logo is a 320x111 CEL that keeps the palette rules: entries 0 and 16-31 the program's, every
// level at most 63, no pixel in a star shade.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "adintro/board_assets.h"
#include "tests/adintro/png_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kColourTypes[] = {PNG_COLOR_TYPE_PALETTE, PNG_COLOR_TYPE_GRAY,
                                       PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGBA};
inline constexpr std::size_t kHeader = 4; // mode, colour type, rows, palette size

void Check(bool condition) {
    if (!condition) std::abort();
}

Bytes Changed(Bytes bytes, const std::uint8_t* data, std::size_t size) {
    if (bytes.empty()) return bytes;
    for (std::size_t i = 1; i + 2 < size; i += 3)
        bytes[static_cast<std::size_t>(data[i] | data[i + 1] << 8) % bytes.size()] = data[i + 2];
    return bytes;
}

// Levels from the bytes after the header, taken round and round.
std::uint8_t Level(const std::uint8_t* data, std::size_t size, std::size_t n) {
    return size > kHeader ? data[kHeader + n % (size - kHeader)] : 0;
}

Bytes MadePng(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) return {};
    adintro_test::PngPicture picture;
    picture.colourType = kColourTypes[data[1] % std::size(kColourTypes)];
    picture.height = 1 + data[2] % 115;
    const std::size_t count = static_cast<std::size_t>(
        picture.width * picture.height * adintro_test::PngChannels(picture.colourType));
    for (std::size_t n = 0; n < count; ++n) picture.pixels.push_back(Level(data, size, n));
    if (picture.colourType == PNG_COLOR_TYPE_PALETTE) {
        const int entries = 1 + data[3];
        for (int i = 0; i < entries; ++i) {
            const auto n = static_cast<std::size_t>(3 * i);
            picture.palette.push_back(
                {Level(data, size, n), Level(data, size, n + 1), Level(data, size, n + 2)});
        }
        if (data[3] & 1) picture.alpha.assign(picture.palette.size() / 2, Level(data, size, 7));
    }
    return adintro_test::MakePng(picture);
}

Bytes Input(const std::uint8_t* data, std::size_t size) {
    switch (data[0] % 4) {
    case 0:
        return {data + 1, data + size};
    case 1:
        return Changed({adintro::LogoPicture.begin(), adintro::LogoPicture.end()}, data, size);
    case 2:
        return MadePng(data, size);
    default:
        return Changed(MadePng(data, size), data, size);
    }
}

void CheckLogo(const adintro::LogoBytes& logo) {
    Check(adintro::ReadCelWord(logo, adintro::kCelWidthOffset) == adintro::kLogoWidth);
    Check(adintro::ReadCelWord(logo, adintro::kCelHeightOffset) == adintro::kLogoHeight);
    for (int entry = 0; entry < 256; ++entry) {
        const auto at = static_cast<std::size_t>(adintro::kCelPaletteOffset + 3 * entry);
        for (std::size_t c = 0; c < 3; ++c) {
            Check(logo[at + c] <= 63);
            if (entry == 0 || (entry >= 16 && entry <= 31))
                Check(logo[at + c] == adintro::LogoPicture[at + c]);
        }
    }
    for (std::size_t at = adintro::kCelPixelOffset; at < logo.size(); ++at)
        Check(logo[at] < adintro::kFirstStarShade || logo[at] > adintro::kLastStarShade);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes input = Input(data, size);
    static adintro::LogoBytes logo;
    logo.fill(0xA5);
    const adintro::LogoBytes before = logo;
    std::string error;
    if (!adintro::ReadLogo(input, logo, error)) {
        Check(error.starts_with("byte ") || error.starts_with("row "));
        Check(logo == before);
        return 0;
    }
    Check(error.empty());
    CheckLogo(logo);
    return 0;
}
