// Little-endian reading and writing of the CEL header fields.
#include "tools/logogen/cel_file.h"

#include <cstddef>

namespace logogen {

namespace {

// Starts at the highest offset and shifts down, so the bytes 40 01 (hex) become 0x0140, which is
// 320. The caller must keep offset + size within bytes, and size at 4 or less.
std::uint32_t ReadLittle(std::span<const std::uint8_t> bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    return value;
}

// The inverse of ReadLittle: 320 goes out as 40 01. Bits above the lowest size bytes are dropped.
void WriteLittle(std::span<std::uint8_t> bytes, std::size_t offset, int size, std::uint32_t value) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

bool ReadCelHeader(std::span<const std::uint8_t> bytes, CelHeader& header) {
    // This one test covers the fixed offsets below, the last being 16 + 15 = 31. On failure header
    // keeps its old contents. The field values are not judged here; ReadLogo in icongen compares
    // them itself.
    if (bytes.size() < static_cast<std::size_t>(kCelHeaderBytes)) return false;
    header.typeMark = static_cast<std::uint16_t>(ReadLittle(bytes, 0, 2));
    header.width = static_cast<std::uint16_t>(ReadLittle(bytes, 2, 2));
    header.height = static_cast<std::uint16_t>(ReadLittle(bytes, 4, 2));
    header.xOffset = static_cast<std::uint16_t>(ReadLittle(bytes, 6, 2));
    header.yOffset = static_cast<std::uint16_t>(ReadLittle(bytes, 8, 2));
    header.bitsPerPixel = bytes[10];
    header.compression = bytes[11];
    header.dataSize = ReadLittle(bytes, 12, 4);
    for (std::size_t i = 0; i < header.reserved.size(); ++i) header.reserved[i] = bytes[16 + i];
    return true;
}

void WriteCelHeader(const CelHeader& header, std::span<std::uint8_t, kCelHeaderBytes> bytes) {
    WriteLittle(bytes, 0, 2, header.typeMark);
    WriteLittle(bytes, 2, 2, header.width);
    WriteLittle(bytes, 4, 2, header.height);
    WriteLittle(bytes, 6, 2, header.xOffset);
    WriteLittle(bytes, 8, 2, header.yOffset);
    bytes[10] = header.bitsPerPixel;
    bytes[11] = header.compression;
    WriteLittle(bytes, 12, 4, header.dataSize);
    // The reserved bytes are carried over too, so a header that is read and written again gives
    // the same 32 bytes.
    for (std::size_t i = 0; i < header.reserved.size(); ++i) bytes[16 + i] = header.reserved[i];
}

} // namespace logogen
