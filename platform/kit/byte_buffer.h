// A fixed-capacity output buffer for terminal bytes: one frame is built here and handed to
// the terminal in one write. Appending past the capacity sets overflowed and drops the rest,
// so a caller can tell a cut frame from a whole one; nothing is ever allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "escapes.h"

namespace pc {

template <std::size_t Capacity>
struct ByteBuffer {
    // Only bytes[0, size) are ever read, so the bytes are left unset: a buffer that is a
    // host's member costs no resident memory beyond the frames written into it.
    char bytes[Capacity];
    std::size_t size = 0;
    bool overflowed = false;

    void Clear() {
        size = 0;
        overflowed = false;
    }
    void Append(std::string_view text) {
        if (text.size() > Capacity - size) {
            overflowed = true;
            return;
        }
        std::memcpy(bytes + size, text.data(), text.size());
        size += text.size();
    }
    void AppendByte(char byte) {
        if (size == Capacity) {
            overflowed = true;
            return;
        }
        bytes[size++] = byte;
    }
    void AppendNumber(int value) {
        char digits[12];
        int count = 0;
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10u);
            magnitude /= 10u;
        } while (magnitude != 0);
        if (value < 0) AppendByte('-');
        while (count > 0) AppendByte(digits[--count]);
    }
    // CSI row;column H, 1-based.
    void AppendCursorPosition(int column, int row) {
        Append(escapes::kCsi);
        AppendNumber(row);
        AppendByte(';');
        AppendNumber(column);
        AppendByte(escapes::kCursorPositionFinal);
    }
    std::string_view View() const { return {bytes, size}; }
};

} // namespace pc
