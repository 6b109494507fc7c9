// A board's logo into the 320x111 CEL the start-up draws: a CEL checked field by field and
// against the palette rules, or a decoded picture's colours mapped into the free entries.
// Entries 0 and 16-31 always come from the built-in logo, which holds the program's values.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "adintro/board_assets.h"

namespace adintro {

namespace {

inline constexpr int kHighestLevel = 63;
inline constexpr int kLevelShift = 2;   // 8-bit level to the DAC's 6 bits
inline constexpr int kHalfOpaque = 128; // alpha below this is open background
inline constexpr int kLevelsPerColour = 1 << 18;
inline constexpr int kPaletteEntries = 256;
inline constexpr int kLowFreeEntries = 15; // 1-15, below the star shades

constexpr bool ProgramEntry(int entry) {
    return entry == 0 || (entry >= kFirstStarShade && entry <= kLastStarShade);
}

std::string At(std::size_t offset, const std::string& reason) {
    return "byte " + std::to_string(offset) + ": " + reason;
}

std::string Levels(std::span<const std::uint8_t> bytes, std::size_t at) {
    return "(" + std::to_string(bytes[at]) + "," + std::to_string(bytes[at + 1]) + "," +
           std::to_string(bytes[at + 2]) + ")";
}

bool CheckCelHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 2 || ReadCelWord(bytes, kCelTypeMarkOffset) != kCelTypeMark) {
        error = At(0, "neither a PNG signature nor a CEL type mark (19 91): not a logo picture");
    } else if (bytes.size() < static_cast<std::size_t>(kCelPixelOffset)) {
        error = At(bytes.size(), "the file ends inside the CEL header and palette (800 bytes)");
    } else if (ReadCelWord(bytes, kCelWidthOffset) != kLogoWidth) {
        error = At(kCelWidthOffset, "the picture is " +
                                        std::to_string(ReadCelWord(bytes, kCelWidthOffset)) +
                                        " columns wide; a logo is 320");
    } else if (const int rows = ReadCelWord(bytes, kCelHeightOffset);
               rows < 1 || rows > kLogoHeight) {
        error = At(kCelHeightOffset,
                   "the picture has " + std::to_string(rows) + " rows; a logo has 1 to 111");
    } else if (bytes[kCelDepthOffset] != kCelBitsPerPixel) {
        error = At(kCelDepthOffset,
                   std::to_string(bytes[kCelDepthOffset]) + " bits per pixel; a logo has 8");
    } else if (bytes[kCelCompressionOffset] != 0) {
        error = At(kCelCompressionOffset, "compressed pixels; a logo's are not");
    }
    return error.empty();
}

// The header's data size and the file's size against the header's width and height.
bool CheckCelSize(std::span<const std::uint8_t> bytes, std::string& error) {
    const std::size_t pixels =
        static_cast<std::size_t>(kLogoWidth * ReadCelWord(bytes, kCelHeightOffset));
    const std::size_t dataSize =
        static_cast<std::size_t>(ReadCelWord(bytes, kCelDataSizeOffset)) |
        static_cast<std::size_t>(ReadCelWord(bytes, kCelDataSizeOffset + 2)) << 16;
    const std::size_t expected = kCelPixelOffset + pixels;
    if (dataSize != pixels) {
        error = At(kCelDataSizeOffset, "the header says " + std::to_string(dataSize) +
                                           " bytes of pixels; its 320 columns by " +
                                           std::to_string(ReadCelWord(bytes, kCelHeightOffset)) +
                                           " rows are " + std::to_string(pixels));
    } else if (bytes.size() != expected) {
        error = At(std::min(bytes.size(), expected),
                   "the header's picture takes " + std::to_string(expected) +
                       " bytes; the file has " + std::to_string(bytes.size()));
    }
    return error.empty();
}

bool CheckCelPalette(std::span<const std::uint8_t> bytes, std::string& error) {
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const auto at = static_cast<std::size_t>(kCelPaletteOffset + 3 * entry);
        for (std::size_t c = 0; c < 3; ++c) {
            if (bytes[at + c] > kHighestLevel) {
                error = At(at + c, "entry " + std::to_string(entry) + " has level " +
                                       std::to_string(bytes[at + c]) + "; the DAC's go to 63");
                return false;
            }
        }
        if (ProgramEntry(entry) && !std::equal(bytes.begin() + static_cast<long>(at),
                                               bytes.begin() + static_cast<long>(at + 3),
                                               LogoPicture.begin() + static_cast<long>(at))) {
            error = At(at, "entry " + std::to_string(entry) + " is the program's own and must be " +
                               Levels(LogoPicture, at) + ", not " + Levels(bytes, at));
            return false;
        }
    }
    return true;
}

bool CheckCelPixels(std::span<const std::uint8_t> bytes, std::string& error) {
    for (std::size_t at = kCelPixelOffset; at < bytes.size(); ++at) {
        if (bytes[at] >= kFirstStarShade && bytes[at] <= kLastStarShade) {
            error = "byte " + std::to_string(at) + " (" + PixelPlace(at - kCelPixelOffset) +
                    "): colour " + std::to_string(bytes[at]) +
                    " is a star shade (16-31), which passing stars would erase";
            return false;
        }
    }
    return true;
}

// The built-in header (its height 111) and program entries; everything else colour 0.
void StartLogo(LogoBytes& logo) {
    logo.fill(0);
    std::copy_n(LogoPicture.begin(), kCelPaletteOffset, logo.begin());
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        if (!ProgramEntry(entry)) continue;
        const auto at = static_cast<std::size_t>(kCelPaletteOffset + 3 * entry);
        std::copy_n(LogoPicture.begin() + static_cast<long>(at), 3,
                    logo.begin() + static_cast<long>(at));
    }
}

// ---- Mapping a decoded picture ---------------------------------------------------------------

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool open = true; // black or less than half opaque: colour 0
};

Colour PixelColour(const RgbaLogo& picture, std::size_t pixel) {
    const std::size_t at = 4 * pixel;
    Colour colour{static_cast<std::uint8_t>(picture.rgba[at] >> kLevelShift),
                  static_cast<std::uint8_t>(picture.rgba[at + 1] >> kLevelShift),
                  static_cast<std::uint8_t>(picture.rgba[at + 2] >> kLevelShift), false};
    colour.open =
        picture.rgba[at + 3] < kHalfOpaque || (colour.red | colour.green | colour.blue) == 0;
    return colour;
}

int Key(const Colour& colour) {
    return colour.red << 12 | colour.green << 6 | colour.blue;
}

// The n-th free entry (0-238): 1-15, then 32-255.
int FreeEntry(int n) {
    return n < kLowFreeEntries ? n + 1 : n - kLowFreeEntries + kLastStarShade + 1;
}

void SetEntry(LogoBytes& logo, int entry, const Colour& colour) {
    const auto at = static_cast<std::size_t>(kCelPaletteOffset + 3 * entry);
    logo[at] = colour.red;
    logo[at + 1] = colour.green;
    logo[at + 2] = colour.blue;
}

std::size_t PixelCount(const RgbaLogo& picture) {
    return static_cast<std::size_t>(kLogoWidth * picture.height);
}

// An indexed picture keeps its indexes when every pixel that is not colour 0 has a free one.
bool KeepsIndexes(const RgbaLogo& picture) {
    if (picture.indexes.empty()) return false;
    for (std::size_t pixel = 0; pixel < PixelCount(picture); ++pixel) {
        if (ProgramEntry(picture.indexes[pixel]) && !PixelColour(picture, pixel).open) return false;
    }
    return true;
}

void MapByIndex(const RgbaLogo& picture, LogoBytes& logo) {
    const int entries = std::min(kPaletteEntries, static_cast<int>(picture.palette.size() / 3));
    for (int entry = 0; entry < entries; ++entry) {
        if (ProgramEntry(entry)) continue;
        const auto at = static_cast<std::size_t>(3 * entry);
        SetEntry(logo, entry,
                 {static_cast<std::uint8_t>(picture.palette[at] >> kLevelShift),
                  static_cast<std::uint8_t>(picture.palette[at + 1] >> kLevelShift),
                  static_cast<std::uint8_t>(picture.palette[at + 2] >> kLevelShift), false});
    }
    for (std::size_t pixel = 0; pixel < PixelCount(picture); ++pixel) {
        logo[kCelPixelOffset + pixel] =
            PixelColour(picture, pixel).open ? 0 : picture.indexes[pixel];
    }
}

// Distinct colours in the order they first appear; the count goes on past what fits.
struct ColourTable {
    std::array<std::uint8_t, kLevelsPerColour / 8> seen{};
    std::array<int, kFreeLogoEntries> keys{};
    int count = 0;
    std::size_t firstPastFit = 0; // the pixel that brought colour kFreeLogoEntries + 1
};

void CountColours(const RgbaLogo& picture, ColourTable& table) {
    for (std::size_t pixel = 0; pixel < PixelCount(picture); ++pixel) {
        const Colour colour = PixelColour(picture, pixel);
        if (colour.open) continue;
        const int key = Key(colour);
        auto& bits = table.seen[static_cast<std::size_t>(key >> 3)];
        const auto bit = static_cast<std::uint8_t>(1u << (key & 7));
        if ((bits & bit) != 0) continue;
        bits = static_cast<std::uint8_t>(bits | bit);
        if (table.count < kFreeLogoEntries) table.keys[static_cast<std::size_t>(table.count)] = key;
        if (table.count == kFreeLogoEntries) table.firstPastFit = pixel;
        ++table.count;
    }
}

void MapByColour(const RgbaLogo& picture, const ColourTable& table, LogoBytes& logo) {
    for (int n = 0; n < table.count; ++n) {
        const int key = table.keys[static_cast<std::size_t>(n)];
        SetEntry(logo, FreeEntry(n),
                 {static_cast<std::uint8_t>(key >> 12), static_cast<std::uint8_t>((key >> 6) & 63),
                  static_cast<std::uint8_t>(key & 63), false});
    }
    const auto first = table.keys.begin();
    const auto last = first + table.count;
    for (std::size_t pixel = 0; pixel < PixelCount(picture); ++pixel) {
        const Colour colour = PixelColour(picture, pixel);
        if (colour.open) continue;
        const auto n = static_cast<int>(std::find(first, last, Key(colour)) - first);
        logo[kCelPixelOffset + pixel] = static_cast<std::uint8_t>(FreeEntry(n));
    }
}

ColourTable colourTable; // 32 KiB of seen bits: kept out of the stack

} // namespace

std::string PixelPlace(std::size_t pixel) {
    const auto columns = static_cast<std::size_t>(kLogoWidth);
    return "row " + std::to_string(pixel / columns) + ", column " + std::to_string(pixel % columns);
}

bool ReadCelLogo(std::span<const std::uint8_t> bytes, LogoBytes& logo, std::string& error) {
    error.clear();
    if (!CheckCelHeader(bytes, error) || !CheckCelSize(bytes, error) ||
        !CheckCelPalette(bytes, error) || !CheckCelPixels(bytes, error))
        return false;
    logo.fill(0);
    std::copy(bytes.begin(), bytes.end(), logo.begin());
    logo[kCelHeightOffset] = kLogoHeight; // the rows past the file's are open background
    logo[kCelHeightOffset + 1] = 0;
    return true;
}

bool MapRgbaLogo(const RgbaLogo& picture, LogoBytes& logo, std::string& error) {
    error.clear();
    if (KeepsIndexes(picture)) {
        StartLogo(logo);
        MapByIndex(picture, logo);
        return true;
    }
    colourTable = {};
    CountColours(picture, colourTable);
    if (colourTable.count > kFreeLogoEntries) {
        const std::size_t pixel = colourTable.firstPastFit;
        error = PixelPlace(pixel) + ": colour " + std::to_string(kFreeLogoEntries + 1) +
                " first appears: the picture has " + std::to_string(colourTable.count) +
                " colours in 6-bit levels, and at most 239 fit beside the program's own";
        return false;
    }
    StartLogo(logo);
    MapByColour(picture, colourTable, logo);
    return true;
}

bool ReadLogo(std::span<const std::uint8_t> bytes, LogoBytes& logo, std::string& error) {
    static constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                                  0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= kPngSignature.size() &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin()))
        return ReadPngLogo(bytes, logo, error);
    return ReadCelLogo(bytes, logo, error);
}

} // namespace adintro
