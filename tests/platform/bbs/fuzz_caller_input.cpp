// A caller's bytes through the telnet layer and the key decoder into the keyboard buffer, as
// the BBS host takes them, in pieces cut anywhere.
//
// The first byte picks the mode. Random bytes: nothing crashes, the replies stay within three
// bytes per byte, the buffer never overfills. IAC storms: the input is made of letters and
// telnet commands (negotiation, window size reports with doubled 0xFF, unknown
// subnegotiations, NOP, GA); every keystroke that comes out is one of the letters, in order,
// none lost, so no byte of a command ever reaches a field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/bbs/bbs_host.h"

namespace {

constexpr std::uint8_t kIac = 255;

void Check(bool condition) {
    if (!condition) std::abort();
}

// One telnet command from a token byte and the byte after it.
void AppendCommand(std::string& stream, std::uint8_t token, std::uint8_t value) {
    const auto add = [&](std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) stream += static_cast<char>(byte);
    };
    // A byte inside a subnegotiation: 0xFF doubled.
    const auto addData = [&](std::uint8_t byte) {
        add({byte});
        if (byte == kIac) add({kIac});
    };
    switch (token % 6) {
    case 0:
        add({kIac, static_cast<std::uint8_t>(pc::telnet::kWill + value % 4), value});
        break;
    case 1: // NAWS, every 0xFF of the numbers doubled
        add({kIac, pc::telnet::kSubnegotiation, pc::telnet::kOptionWindowSize, 0});
        addData(value);
        add({0});
        addData(static_cast<std::uint8_t>(value ^ 0x5A));
        add({kIac, pc::telnet::kSubnegotiationEnd});
        break;
    case 2: // an option nobody knows, with a long body
        add({kIac, pc::telnet::kSubnegotiation});
        addData(value);
        for (int i = 0; i < value % 90; ++i) addData(static_cast<std::uint8_t>(i * 7));
        add({kIac, pc::telnet::kSubnegotiationEnd});
        break;
    case 3:
        add({kIac, 241}); // NOP
        break;
    case 4:
        add({kIac, 249}); // GA
        break;
    default:
        add({kIac, static_cast<std::uint8_t>(242 + value % 7)}); // DM, BRK, IP, AO, AYT, EC, EL
        break;
    }
}

struct Pipeline {
    pc::telnet::Session session;
    pc::KeyDecoder decoder;
    pc::Machine machine;
    pc::telnet::Replies replies;
    std::int64_t now = 0;
    std::string keys; // characters of the keystrokes taken out of the buffer

    void Feed(const std::uint8_t* bytes, std::size_t size) {
        pc::TakeCallerBytes(&session, decoder, bytes, size, pc::Charset::Cp437, now, machine,
                            replies);
        Check(replies.size <= 3 * size);
        Check(machine.keyboard.count <= pc::kKeyboardBufferSize);
        pc::Keystroke key;
        while (pc::PopKeystroke(machine, key)) keys += static_cast<char>(key.character);
        now += 1'000'000;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static Pipeline pipeline;
    pipeline = Pipeline{};
    const bool storm = (data[0] & 1) != 0;
    const std::uint8_t cut = static_cast<std::uint8_t>(data[1] % 60 + 1);
    ++data;
    --size;
    if (!storm) {
        for (std::size_t at = 0; at < size; at += cut)
            pipeline.Feed(data + at, size - at < cut ? size - at : cut);
        return 0;
    }
    std::string stream;
    std::string letters;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] < 0xC0) {
            letters += static_cast<char>('a' + data[i] % 26);
            stream += letters.back();
        } else {
            AppendCommand(stream, data[i], i + 1 < size ? data[i + 1] : 0);
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size(); at += cut)
        pipeline.Feed(bytes + at, stream.size() - at < cut ? stream.size() - at : cut);
    Check(pipeline.keys == letters);
    return 0;
}
