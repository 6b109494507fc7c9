// libFuzzer target: arbitrary input bytes, cut into reads at arbitrary points and fed at
// arbitrary times, must never crash the key decoder, overflow its output or leave it waiting
// on nothing; every keystroke it yields is one the BIOS table holds or a typed glyph, and no
// feed yields more than its bytes, the bytes pending before it and their ESC. Reads of odd
// length are fed while a cursor-position report is awaited; no more reports are counted than
// R bytes came.
#include <cstddef>
#include <cstdint>

#include "platform/kit/key_decoder.h"

namespace {

bool InBiosTable(pc::Keystroke keystroke) {
    for (const pc::BiosKey& key : pc::kBiosKeys) {
        if (key.plain == keystroke || key.shift == keystroke || key.ctrl == keystroke ||
            key.alt == keystroke)
            return true;
    }
    return false;
}

// A typed glyph: scan code 0, never the character of a key that programs act on.
bool TypedGlyph(pc::Keystroke keystroke) {
    if (keystroke.scanCode != 0 || keystroke.character == 0) return false;
    for (const std::uint8_t character : {pc::key::kBackspace, pc::key::kTab, pc::key::kCtrlEnter,
                                         pc::key::kEnter, pc::key::kEscape}) {
        if (keystroke.character == character) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::KeyDecoder decoder;
    pc::DecodedKeys out;
    std::int64_t now = 0;
    std::size_t i = 0;
    std::uint32_t reportFinals = 0;
    while (i < size) {
        // Each read: one byte says how long it is and how much time passed before it.
        const std::uint8_t control = data[i++];
        const std::size_t length = control & 0x1F;
        now += (control >> 5) * 20'000'000;
        const std::size_t take = length < size - i ? length : size - i;
        const std::size_t backlog = pc::KeyDecoderBacklog(decoder);
        decoder.cursorReportAwaited = (length & 1) != 0;
        for (std::size_t k = i; k < i + take; ++k) reportFinals += data[k] == 'R' ? 1u : 0u;
        pc::DecodeKeys(decoder, data + i, take, now, out);
        if (out.count > take + backlog) __builtin_trap();
        if (decoder.cursorReports > reportFinals) __builtin_trap();
        for (std::size_t k = 0; k < out.count; ++k) {
            const pc::Keystroke key = out.keys[k];
            if (key == pc::Keystroke{}) __builtin_trap();
            if (!InBiosTable(key) && !TypedGlyph(key)) __builtin_trap();
        }
        i += take;
    }
    // Once time has passed, nothing stays pending but an unfinished UTF-8 character.
    pc::DecodeKeys(decoder, nullptr, 0, now + 2'000'000'000, out);
    if (pc::KeyDecoderDeadline(decoder) >= 0) __builtin_trap();
    return 0;
}
