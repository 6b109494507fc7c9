// Keys file -> key decoder -> headless run -> text renderer -> PNG.
#include "screenshot.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dos_files.h"
#include "platform/headless/headless_host.h"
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

void DecodeInto(const std::vector<std::uint8_t>& bytes, pc::HeadlessHost& host) {
    pc::KeyDecoder decoder;
    pc::DecodedKeys keys;
    for (std::size_t start = 0; start < bytes.size(); start += pc::kMaxFeedBytes) {
        const std::size_t size = std::min(pc::kMaxFeedBytes, bytes.size() - start);
        pc::DecodeKeys(decoder, bytes.data() + start, size, 0, keys);
        for (std::size_t i = 0; i < keys.count; ++i) host.AddKeystroke(keys.keys[i]);
    }
    pc::DecodeKeys(decoder, nullptr, 0, kSettleNanoseconds, keys);
    for (std::size_t i = 0; i < keys.count; ++i) host.AddKeystroke(keys.keys[i]);
}

// The sixteen text colours as DAC entries (the VGA text palette is exact in 6-bit levels).
std::array<std::uint8_t, pc::kPaletteEntries * 3> TextPaletteDac() {
    std::array<std::uint8_t, pc::kPaletteEntries * 3> dac{};
    for (std::size_t i = 0; i < pc::kTextPalette.size(); ++i) {
        dac[3 * i] = static_cast<std::uint8_t>(pc::kTextPalette[i].red >> 2);
        dac[3 * i + 1] = static_cast<std::uint8_t>(pc::kTextPalette[i].green >> 2);
        dac[3 * i + 2] = static_cast<std::uint8_t>(pc::kTextPalette[i].blue >> 2);
    }
    return dac;
}

pc::Machine machine;
std::array<std::uint8_t, pc::kTextPictureWidth * pc::kTextPictureHeight> picture;

} // namespace

bool TakeScreenshot(const std::string& picturePath, const std::string& keysPath,
                    std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadKeyBytes(keysPath, bytes, error)) return false;
    pc::HeadlessHost host(AT_FDCWD);
    DecodeInto(bytes, host);
    machine = pc::Machine{};
    {
        pc::MachineBinding binding(machine, host);
        try {
            runApplicationGenerator();
        } catch (const pc::ProcessEnded&) {
        } catch (const pc::ScriptEnded&) {
            pc::AbandonOpenFiles();
        }
    }
    pc::RenderTextScreen(machine.text, 0, picture);
    return pc::WriteIndexedPng(picturePath, pc::kTextPictureWidth, pc::kTextPictureHeight, picture,
                               TextPaletteDac(), error);
}

} // namespace appgen
