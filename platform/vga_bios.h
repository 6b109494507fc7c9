// The VGA and BIOS services of the intro: video mode set, the mode 0x13 frame buffer, DAC
// palette writes, vertical retrace, the 8x8 ROM font, the DOS clock seed, the program's
// pseudo-random generator, the break-key switch and an overlap-safe byte move.
//
// Every service works on the machine bound by a MachineBinding (host.h). Waiting and showing are
// the host's business: SetVideoMode tells it the mode changed, WaitForRetrace lets it present
// the frame and pace the loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host.h"
#include "pc.h"

namespace pc {

inline constexpr int kRomFontGlyphs = 128;
inline constexpr int kRomFontGlyphBytes = 8;
inline constexpr int kRomFontBytes = kRomFontGlyphs * kRomFontGlyphBytes;

// 8x8 glyphs of codes 0-127, 8 bytes per glyph, top row first, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, kRomFontBytes> RomFont;

// Mode 0x13: 320x200x256, frame buffer cleared to 0, no cursor.
// Mode 3: 80x25 colour text, current attribute back to startAttribute, screen blank in it,
// cursor shown at the top-left. The frame buffer and the DAC are left as they are.
void SetVideoMode(std::uint8_t mode);

// The 64,000 bytes of the mode 0x13 frame buffer; pixel (x, y) at y * 320 + x.
std::span<std::uint8_t, kFrameBufferBytes> FrameBuffer();

// One DAC entry; red, green and blue are 6-bit levels (values above 63 keep their low 6 bits,
// as the DAC does).
void SetPaletteEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Returns as the next vertical retrace ends.
void WaitForRetrace();

// randomSeed := (seconds * 256 + hundredths) * 65536 + hours * 256 + minutes, from the DOS time.
void SeedFromClock();

// Linear congruential step, then a value in 0..n-1 (0 for n = 0):
// randomSeed := randomSeed * 134775813 + 1 (mod 2^32); result := (randomSeed * n) >> 32.
std::uint16_t RandomBelow(std::uint16_t n);

// Console break-key check; off, Ctrl-Break only leaves an empty keystroke.
void SetBreakCheck(bool on);

// Copies count bytes; when the target lies above the source it copies from the last byte
// down, so overlapping areas copy correctly in either direction.
void MoveBytes(std::uint8_t* target, const std::uint8_t* source, std::size_t count);

} // namespace pc
