// The charset rule and the CP437 keyboard's bytes on their way to the key decoder.
#include "output_profile.h"

#include <cstring>

#include "cp437.h"

namespace pc {

namespace {

// Set by OverrideCharset (the --charset option).
std::optional<Charset> charsetOption;

} // namespace

// The match is exact and case-sensitive; on false, charset keeps the value it had.
bool ParseCharset(std::string_view text, Charset& charset) {
    if (text == "utf8") {
        charset = Charset::Utf8;
        return true;
    }
    if (text == "cp437") {
        charset = Charset::Cp437;
        return true;
    }
    return false;
}

Charset ChooseCharset(std::optional<Charset> option, Profile profile) {
    if (option.has_value()) return *option;
    return profile == Profile::AnsiBbs ? Charset::Cp437 : Charset::Utf8;
}

void OverrideCharset(Charset charset) {
    charsetOption = charset;
}

// Reads the stored option at each call, so an override changes only the calls after it.
Charset RunCharset(Profile profile) {
    return ChooseCharset(charsetOption, profile);
}

// The output can outgrow the input, so out must not overlap bytes: 0x41 0xB0 becomes four bytes,
// one for the letter and three for the shade glyph.
std::size_t Cp437InputToUtf8(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Copied unchanged so that ESC and other controls reach the decoder as keys, not as
        // picture glyphs.
        if (bytes[i] < 0x80) {
            out[written++] = bytes[i];
            continue;
        }
        const std::string_view glyph = kCp437Utf8[bytes[i]].View();
        std::memcpy(out + written, glyph.data(), glyph.size());
        written += glyph.size();
    }
    return written;
}

} // namespace pc
