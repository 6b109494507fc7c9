// Key decoder: every key form a terminal sends, sequences split over reads, the lone Escape
// timing and UTF-8 input.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/kit/key_decoder.h"

namespace pc {
namespace {

constexpr std::int64_t kMillisecond = 1'000'000;

std::vector<Keystroke> Decode(KeyDecoder& decoder, std::string_view bytes, std::int64_t now) {
    DecodedKeys out;
    DecodeKeys(decoder, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now,
               out);
    return {out.keys.begin(), out.keys.begin() + static_cast<std::ptrdiff_t>(out.count)};
}

// All bytes in one read, then a feed after the Escape timeout has passed.
std::vector<Keystroke> DecodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<Keystroke> keys = Decode(decoder, bytes, 0);
    const std::vector<Keystroke> late = Decode(decoder, {}, 2'000 * kMillisecond);
    keys.insert(keys.end(), late.begin(), late.end());
    return keys;
}

Keystroke Key(std::uint8_t character, std::uint8_t scanCode) {
    return {character, scanCode};
}
Keystroke Extended(std::uint8_t scanCode) {
    return {0, scanCode};
}

struct Case {
    std::string_view name;
    std::string_view bytes;
    std::vector<Keystroke> keys;
};

const Case kCases[] = {
    {"letters", "aZ", {Key('a', 30), Key('Z', 44)}},
    {"digits and symbols", "1!/ ", {Key('1', 2), Key('!', 2), Key('/', 53), Key(' ', 57)}},
    {"enter", "\r", {Key(13, 28)}},
    {"line feed is ctrl-enter", "\n", {Key(10, 28)}},
    {"tab", "\t", {Key(9, 15)}},
    {"backspace as delete", "\x7f", {Key(8, 14)}},
    {"backspace as BS", "\x08", {Key(8, 14)}},
    {"ctrl-c is byte 3", "\x03", {Key(3, 46)}},
    {"ctrl-a and ctrl-z", "\x01\x1a", {Key(1, 30), Key(26, 44)}},
    {"lone escape", "\x1b", {Key(27, 1)}},
    {"csi arrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {Extended(72), Extended(80), Extended(77), Extended(75)}},
    {"ss3 arrows",
     "\x1bOA\x1bOB\x1bOC\x1bOD",
     {Extended(72), Extended(80), Extended(77), Extended(75)}},
    {"modified arrow", "\x1b[1;5C", {Extended(77)}},
    {"home end csi", "\x1b[H\x1b[F", {Extended(71), Extended(79)}},
    {"home end ss3", "\x1bOH\x1bOF", {Extended(71), Extended(79)}},
    {"home end tilde",
     "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {Extended(71), Extended(79), Extended(71), Extended(79)}},
    {"insert delete", "\x1b[2~\x1b[3~", {Extended(82), Extended(83)}},
    {"page up down", "\x1b[5~\x1b[6~", {Extended(73), Extended(81)}},
    {"f1-f4 ss3",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {Extended(59), Extended(60), Extended(61), Extended(62)}},
    {"f1-f4 tilde",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     {Extended(59), Extended(60), Extended(61), Extended(62)}},
    {"f5-f12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {Extended(63), Extended(64), Extended(65), Extended(66), Extended(67), Extended(68),
      Extended(133), Extended(134)}},
    {"linux console f1-f5", "\x1b[[A\x1b[[E", {Extended(59), Extended(63)}},
    {"shift tab", "\x1b[Z", {Extended(15)}},
    {"alt letters",
     "\x1b"
     "d\x1bX",
     {Extended(32), Extended(45)}},
    {"alt digits",
     "\x1b"
     "1\x1b"
     "0",
     {Extended(120), Extended(129)}},
    {"escape then enter", "\x1b\r", {Key(27, 1), Key(13, 28)}},
    {"double escape", "\x1b\x1b", {Key(27, 1), Key(27, 1)}},
    {"utf8 e acute", "\xc3\xa9", {Key(130, 0)}},
    {"utf8 box and block", "\xe2\x95\x94\xe2\x96\x88", {Key(0xC9, 0), Key(0xDB, 0)}},
    {"utf8 without cp437", "\xe2\x82\xac\xf0\x9f\x98\x80x", {Key('x', 45)}},
    {"utf8 pc glyph is no control", "\xe2\x98\xba", {}},
    {"utf8 overlong dropped", "\xc1\xa9\xe0\x80\xa9y", {Key('y', 21)}},
    {"utf8 cut by ascii", "\xc3q", {Key('q', 16)}},
    {"stray continuation", "\xa9w", {Key('w', 17)}},
    {"unknown csi swallowed", "\x1b[99~\x1b[?1;2c\x1b[200~\x1b[<0;3;4Mk", {Key('k', 37)}},
    {"unknown ss3 swallowed", "\x1bOzk", {Key('k', 37)}},
    {"over-long csi swallowed",
     "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20~k",
     {Key('k', 37)}},
    {"alt punctuation swallowed", "\x1b.k", {Key('k', 37)}},
    {"cut csi swallowed at timeout", "\x1b[1", {}},
    {"escape restarts a cut sequence", "\x1b[1\x1b[A", {Extended(72)}},
    {"keypad application keys", "\x1bOM\x1bOp\x1bOk", {Key(13, 28), Key('0', 11), Key('+', 13)}},
};

TEST(KeyDecoder, EveryKeyForm) {
    for (const Case& test : kCases) {
        EXPECT_EQ(DecodeAll(test.bytes), test.keys) << test.name;
    }
}

// The same sequences fed one byte per read give the same keys.
TEST(KeyDecoder, SplitAcrossReads) {
    for (const Case& test : kCases) {
        KeyDecoder decoder;
        std::vector<Keystroke> keys;
        for (std::size_t i = 0; i < test.bytes.size(); ++i) {
            const auto got = Decode(decoder, test.bytes.substr(i, 1), 0);
            keys.insert(keys.end(), got.begin(), got.end());
        }
        const auto late = Decode(decoder, {}, 2'000 * kMillisecond);
        keys.insert(keys.end(), late.begin(), late.end());
        EXPECT_EQ(keys, test.keys) << test.name;
    }
}

TEST(KeyDecoder, LoneEscapeDecidedWithinFiftyMilliseconds) {
    KeyDecoder decoder;
    const std::int64_t start = 1'000 * kMillisecond;
    EXPECT_TRUE(Decode(decoder, "\x1b", start).empty());
    EXPECT_EQ(KeyDecoderDeadline(decoder), start + kLoneEscapeNanoseconds);
    EXPECT_LE(kLoneEscapeNanoseconds, 50 * kMillisecond);
    EXPECT_TRUE(Decode(decoder, {}, start + kLoneEscapeNanoseconds - 1).empty());
    EXPECT_EQ(Decode(decoder, {}, start + kLoneEscapeNanoseconds), std::vector{Key(27, 1)});
    EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
}

TEST(KeyDecoder, SequenceCompletedInsideTheWindowIsAKey) {
    KeyDecoder decoder;
    EXPECT_TRUE(Decode(decoder, "\x1b", 0).empty());
    EXPECT_TRUE(Decode(decoder, "[", 10 * kMillisecond).empty());
    EXPECT_EQ(Decode(decoder, "B", 30 * kMillisecond), std::vector{Extended(80)});
}

// An Escape that timed out before the next bytes were read comes first, then those bytes.
TEST(KeyDecoder, TimedOutEscapeThenLetter) {
    KeyDecoder decoder;
    EXPECT_TRUE(Decode(decoder, "\x1b", 0).empty());
    EXPECT_EQ(Decode(decoder, "d", 80 * kMillisecond), (std::vector{Key(27, 1), Key('d', 32)}));
}

TEST(KeyDecoder, NothingPendingHasNoDeadline) {
    KeyDecoder decoder;
    EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
    Decode(decoder, "\xe2\x95", 0); // half a UTF-8 character waits for bytes, not time
    EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
    EXPECT_EQ(Decode(decoder, "\x94", 5'000 * kMillisecond), std::vector{Key(0xC9, 0)});
}

// Every printable ASCII byte comes through as itself with a scan code.
TEST(KeyDecoder, PrintableAsciiKeepsItsCharacter) {
    for (int byte = 0x20; byte < 0x7F; ++byte) {
        const char text[1] = {static_cast<char>(byte)};
        const auto keys = DecodeAll({text, 1});
        ASSERT_EQ(keys.size(), 1u) << byte;
        EXPECT_EQ(keys[0].character, byte);
        EXPECT_NE(keys[0].scanCode, 0) << byte;
    }
}

// A full feed of Escape-prefixed bytes never yields more keystrokes than the output holds.
TEST(KeyDecoder, FeedLimitsHold) {
    KeyDecoder decoder;
    Decode(decoder, "\x1b", 0);
    std::string bytes(kMaxFeedBytes + 10, '\r');
    const auto keys = Decode(decoder, bytes, 0);
    EXPECT_EQ(keys.size(), kMaxFeedBytes + 1);
    EXPECT_EQ(keys.front(), Key(27, 1));
}

} // namespace
} // namespace pc
