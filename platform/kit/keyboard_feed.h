// A terminal's input bytes into the machine's keyboard buffer: bytes in the terminal's
// charset (a CP437 terminal types 0x80-0xFF as single bytes, which go to the decoder as the
// UTF-8 of their glyphs), then the key decoder (key_decoder.h), then PushKeystroke.
#pragma once

#include <cstddef>
#include <cstdint>

#include "key_decoder.h"
#include "output_profile.h"
#include "platform/pc.h"

namespace pc {

// Feeds up to kMaxFeedBytes bytes that arrived at nowNanoseconds (none: only the time, which
// settles a pending Escape). Returns the number of keystrokes that reached the buffer.
std::size_t FeedKeyboard(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size,
                         Charset charset, std::int64_t nowNanoseconds, Machine& machine);

} // namespace pc
