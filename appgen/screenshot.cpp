// Keys file -> pauses split out -> key decoder (fed the key file's clock) -> headless run ->
// text renderer -> PNG.
#include "screenshot.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/headless/headless_host.h"
#include "platform/kit/escapes.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/screen_encoder.h"
#include "platform/kit/still_png.h"
#include "platform/kit/text_renderer.h"
#include "platform/kit/time_units.h"
#include "program_flow.h"

namespace appgen {

namespace {

inline constexpr std::size_t kMaxKeyFileBytes = 1 << 20;
// Long after the last byte: a lone Escape at the end of the file settles as Escape.
inline constexpr std::int64_t kSettleNanoseconds = pc::kNanosecondsPerSecond;

// The size is tested once the whole file is in bytes, so after a false return bytes may still hold
// data and must not be used. An empty file is accepted and gives a run without keystrokes.
bool ReadKeyBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxKeyFileBytes) {
        error = path + ": more than 1 MiB of keys";
        return false;
    }
    return true;
}

// A pause in a key file: CSI = N w, N milliseconds (1 to 5 digits) in which no byte arrives,
// so that an ESC before it settles as Escape. A private-marker CSI is a sequence no terminal
// sends for a key and the decoder swallows, so no key a person could type is lost to it.
inline constexpr char kPauseMarker = '=';
inline constexpr char kPauseFinal = 'w';
inline constexpr std::size_t kMaxPauseDigits = 5;

// The length of the pause at bytes[at] and its milliseconds, or 0 when none starts there.
std::size_t PauseAt(const std::vector<std::uint8_t>& bytes, std::size_t at,
                    std::int64_t& milliseconds) {
    const std::string_view csi = pc::escapes::kCsi;
    std::size_t i = at;
    for (const char c : csi) {
        if (i >= bytes.size() || bytes[i] != static_cast<std::uint8_t>(c)) return 0;
        ++i;
    }
    if (i >= bytes.size() || bytes[i] != kPauseMarker) return 0;
    ++i;
    const std::size_t digitsStart = i;
    milliseconds = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' &&
           i - digitsStart < kMaxPauseDigits) {
        milliseconds = milliseconds * 10 + (bytes[i] - '0');
        ++i;
    }
    if (i == digitsStart || i >= bytes.size() || bytes[i] != kPauseFinal) return 0;
    return i + 1 - at;
}

void Feed(pc::KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size, std::int64_t now,
          pc::HeadlessHost& host) {
    pc::DecodedKeys keys;
    std::size_t start = 0;
    do {
        const std::size_t part = std::min(pc::kMaxFeedBytes, size - start);
        pc::DecodeKeys(decoder, part == 0 ? nullptr : bytes + start, part, now, keys);
        for (std::size_t i = 0; i < keys.count; ++i) host.AddKeystroke(keys.keys[i]);
        start += part;
    } while (start < size);
}

// The bytes between pauses arrive at once; each pause moves the clock on and settles what
// ran out of time in it.
void DecodeInto(const std::vector<std::uint8_t>& bytes, pc::HeadlessHost& host) {
    pc::KeyDecoder decoder;
    std::int64_t now = 0;
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::int64_t milliseconds = 0;
        const std::size_t pause = PauseAt(bytes, at, milliseconds);
        if (pause == 0) {
            ++at;
            continue;
        }
        Feed(decoder, bytes.data() + runStart, at - runStart, now, host);
        now += milliseconds * pc::kNanosecondsPerMillisecond;
        Feed(decoder, nullptr, 0, now, host);
        at += pause;
        runStart = at;
    }
    Feed(decoder, bytes.data() + runStart, bytes.size() - runStart, now, host);
    Feed(decoder, nullptr, 0, now + kSettleNanoseconds, host);
}

// The sixteen text colours as DAC entries (the VGA text palette is exact in 6-bit levels).
std::array<std::uint8_t, pc::kPaletteEntries * 3> TextPaletteDac() {
    // Entries beyond the text colours stay zero, that is black.
    std::array<std::uint8_t, pc::kPaletteEntries * 3> dac{};
    for (std::size_t i = 0; i < pc::kTextPalette.size(); ++i) {
        // Drops an 8-bit level to the DAC's 6 bits: 170 becomes 42 and 255 becomes 63.
        dac[3 * i] = static_cast<std::uint8_t>(pc::kTextPalette[i].red >> 2);
        dac[3 * i + 1] = static_cast<std::uint8_t>(pc::kTextPalette[i].green >> 2);
        dac[3 * i + 2] = static_cast<std::uint8_t>(pc::kTextPalette[i].blue >> 2);
    }
    return dac;
}

// machine and picture are shared by all calls, so TakeScreenshot must not run twice at the same
// time.
pc::Machine machine;
std::array<std::uint8_t, pc::kTextPictureWidth * pc::kTextPictureHeight> picture;

} // namespace

bool TakeScreenshot(const std::string& picturePath, const std::string& keysPath,
                    std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadKeyBytes(keysPath, bytes, error)) return false;
    pc::HeadlessHost host(AT_FDCWD);
    DecodeInto(bytes, host);
    // Clears what an earlier call left in the shared machine.
    machine = pc::Machine{};
    {
        pc::MachineBinding binding(machine, host);
        try {
            // A normal return and both exceptions lead on to the picture, so an unfinished run
            // still yields its last screen.
            runApplicationGenerator();
        } catch (const pc::ProcessEnded&) {
        } catch (const pc::ScriptEnded&) {
            // Must stay inside the block, while the machine is still bound to the host.
            pc::AbandonOpenFiles();
        }
    }
    pc::RenderTextScreen(machine.text, 0, picture);
    return pc::WriteIndexedPng(picturePath, pc::kTextPictureWidth, pc::kTextPictureHeight, picture,
                               TextPaletteDac(), error);
}

} // namespace appgen
