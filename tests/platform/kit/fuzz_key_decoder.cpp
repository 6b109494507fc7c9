// libFuzzer target: arbitrary input bytes, cut into reads at arbitrary points and fed at
// arbitrary times, must never crash the key decoder, overflow its output or leave it waiting
// on nothing; every keystroke it yields is one a PC keyboard can give.
#include <cstddef>
#include <cstdint>

#include "platform/kit/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::KeyDecoder decoder;
    pc::DecodedKeys out;
    std::int64_t now = 0;
    std::size_t i = 0;
    while (i < size) {
        // Each read: one byte says how long it is and how much time passed before it.
        const std::uint8_t control = data[i++];
        const std::size_t length = control & 0x1F;
        now += (control >> 5) * 20'000'000;
        const std::size_t take = length < size - i ? length : size - i;
        pc::DecodeKeys(decoder, data + i, take, now, out);
        if (out.count > take + 1) __builtin_trap();
        for (std::size_t k = 0; k < out.count; ++k) {
            const pc::Keystroke key = out.keys[k];
            if (key.character == 0 && key.scanCode == 0) __builtin_trap();
        }
        i += take;
    }
    // Once time has passed, nothing stays pending but an unfinished UTF-8 character.
    pc::DecodeKeys(decoder, nullptr, 0, now + 2'000'000'000, out);
    if (pc::KeyDecoderDeadline(decoder) >= 0) __builtin_trap();
    return 0;
}
