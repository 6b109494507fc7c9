// The feed in decoder-sized pieces: CP437 input can grow to three bytes per byte.
#include "keyboard_feed.h"

namespace pc {

// Carries terminal bytes through the key decoder into the machine's keyboard buffer, turning CP437
// input into UTF-8 first. Keystrokes that PushKeystroke turns down are left out of the returned
// count.
std::size_t FeedKeyboard(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size,
                         Charset charset, std::int64_t nowNanoseconds, Machine& machine) {
    if (size > kMaxFeedBytes) size = kMaxFeedBytes;
    std::uint8_t utf8[3 * kMaxFeedBytes];
    if (charset == Charset::Cp437) {
        size = Cp437InputToUtf8(bytes, size, utf8);
        bytes = utf8;
    }
    std::size_t pushed = 0;
    std::size_t fed = 0;
    // Runs once even with size 0, so DecodeKeys still sees the time; 256 CP437 bytes can grow to
    // 768, three chunks.
    do {
        const std::size_t chunk = size - fed < kMaxFeedBytes ? size - fed : kMaxFeedBytes;
        DecodedKeys keys;
        DecodeKeys(decoder, bytes + fed, chunk, nowNanoseconds, keys);
        for (std::size_t i = 0; i < keys.count; ++i)
            if (PushKeystroke(machine, keys.keys[i])) ++pushed;
        fed += chunk;
    } while (fed < size);
    return pushed;
}

} // namespace pc
