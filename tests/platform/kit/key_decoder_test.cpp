// Key decoder: every key form a terminal sends, modified keys as the BIOS standard read gives
// them (or nothing), sequences split over reads, the timing of a pending ESC, typed Unicode.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/kit/cp437.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/time_units.h"

namespace pc {
namespace {

constexpr std::int64_t kMillisecond = kNanosecondsPerMillisecond;

std::vector<Keystroke> Decode(KeyDecoder& decoder, std::string_view bytes, std::int64_t now) {
    DecodedKeys out;
    // An empty view passes a null pointer with size 0, which is how the tests wake the decoder
    // without new bytes.
    DecodeKeys(decoder, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now,
               out);
    // The output is a fixed array, of which the first count entries belong to this feed.
    return {out.keys.begin(), out.keys.begin() + static_cast<std::ptrdiff_t>(out.count)};
}

// All bytes in one read, then a feed after the Escape timeout has passed.
std::vector<Keystroke> DecodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<Keystroke> keys = Decode(decoder, bytes, 0);
    // Appended after the first feed's keys, so a wrongly delayed key shows up as a wrong order or
    // an extra entry.
    const std::vector<Keystroke> late = Decode(decoder, {}, 2'000 * kMillisecond);
    keys.insert(keys.end(), late.begin(), late.end());
    return keys;
}

// A real key press has a nonzero scan code; glyphs typed as Unicode are written with 0, such as
// Key(130, 0) for an accented e.
Keystroke Key(std::uint8_t character, std::uint8_t scanCode) {
    return {character, scanCode};
}
// Keys without a character, such as arrows and function keys, carry 0 there and are told apart by
// scan code: 72 is up, 80 down.
Keystroke Extended(std::uint8_t scanCode) {
    return {0, scanCode};
}

// An empty keys list means that the bytes must be consumed and give nothing.
struct Case {
    std::string_view name;
    std::string_view bytes;
    std::vector<Keystroke> keys;
};

// A complete but unknown sequence vanishes whole, while one cut short by time, an ESC or a control
// byte comes out as the keys it is made of: ESC [ 2 then CR gives Escape, [, 2 and Enter. Some
// literals are split in two because a hex escape swallows any hex digits after it; "\x1b" directly
// followed by d would be read as one number.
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
    {"double escape", "\x1b\x1b", {Key(27, 1), Key(27, 1)}},
    {"utf8 e acute", "\xc3\xa9", {Key(130, 0)}},
    {"utf8 box and block", "\xe2\x95\x94\xe2\x96\x88", {Key(0xC9, 0), Key(0xDB, 0)}},
    {"utf8 without cp437", "\xe2\x82\xac\xf0\x9f\x98\x80x", {Key('x', 45)}},
    {"utf8 overlong dropped", "\xc1\xa9\xe0\x80\xa9y", {Key('y', 21)}},
    {"utf8 cut by ascii", "\xc3q", {Key('q', 16)}},
    {"stray continuation", "\xa9w", {Key('w', 17)}},
    {"unknown csi swallowed", "\x1b[99~\x1b[?1;2c\x1b[200~\x1b[<0;3;4Mk", {Key('k', 37)}},
    {"unknown ss3 swallowed", "\x1bOzk", {Key('k', 37)}},
    {"over-long csi swallowed",
     "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20~k",
     {Key('k', 37)}},
    {"alt punctuation swallowed", "\x1b.k", {Key('k', 37)}},
    {"cut csi taken apart at timeout", "\x1b[1", {Key(27, 1), Key('[', 26), Key('1', 2)}},
    {"escape cuts a sequence",
     "\x1b[1\x1b[A",
     {Key(27, 1), Key('[', 26), Key('1', 2), Extended(72)}},
    {"control byte cuts a sequence",
     "\x1b[2\r",
     {Key(27, 1), Key('[', 26), Key('2', 3), Key(13, 28)}},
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
            // Each byte arrives at time 0, so the Escape window cannot run out and the split into
            // reads is the one thing that differs from EveryKeyForm.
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
    // A start other than 0 shows that the deadline is a point in time and not a duration.
    const std::int64_t start = 1'000 * kMillisecond;
    EXPECT_TRUE(Decode(decoder, "\x1b", start).empty());
    EXPECT_EQ(KeyDecoderDeadline(decoder), start + kEscapeWindowNanoseconds);
    EXPECT_LE(kEscapeWindowNanoseconds, 50 * kMillisecond);
    // One nanosecond before the deadline the ESC is still undecided; at the deadline itself, on
    // the next line, it becomes the Escape key.
    EXPECT_TRUE(Decode(decoder, {}, start + kEscapeWindowNanoseconds - 1).empty());
    EXPECT_EQ(Decode(decoder, {}, start + kEscapeWindowNanoseconds), std::vector{Key(27, 1)});
    EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
}

// Modified keys as xterm (CSI 1;m X, CSI n;m ~, SS3 m X), rxvt (CSI a-d, SS3 a-d, CSI n $ ^ @,
// ESC before a sequence for Alt) and the ESC prefix for Alt send them: the BIOS standard
// read's code, or nothing. Every case is followed by "k", which must come through.
const Case kModifiedCases[] = {
    {"ctrl left right", "\x1b[1;5D\x1b[1;5C", {Extended(115), Extended(116)}},
    {"ctrl shift left is ctrl left", "\x1b[1;6D", {Extended(115)}},
    {"ctrl home end", "\x1b[1;5H\x1b[1;5F", {Extended(119), Extended(117)}},
    {"ctrl page up down", "\x1b[5;5~\x1b[6;5~", {Extended(132), Extended(118)}},
    {"ctrl rxvt home end", "\x1b[7^\x1b[8^", {Extended(119), Extended(117)}},
    {"shift arrows are arrows",
     "\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D",
     {Extended(72), Extended(80), Extended(77), Extended(75)}},
    {"shift home page delete",
     "\x1b[1;2H\x1b[5;2~\x1b[3;2~",
     {Extended(71), Extended(73), Extended(83)}},
    {"rxvt shift arrows", "\x1b[a\x1b[d", {Extended(72), Extended(75)}},
    {"rxvt shift home end", "\x1b[7$\x1b[8$", {Extended(71), Extended(79)}},
    {"rxvt ctrl left right", "\x1bOd\x1bOc", {Extended(115), Extended(116)}},
    {"alt arrows give nothing", "\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D", {}},
    {"ctrl up down give nothing", "\x1b[1;5A\x1b[1;5B\x1bOa\x1bOb", {}},
    {"ctrl alt left gives nothing", "\x1b[1;7D", {}},
    {"meta is alt", "\x1b[1;9D", {}},
    {"rxvt alt arrows give nothing", "\x1b\x1b[A\x1b\x1b[D", {}},
    {"ctrl insert delete give nothing", "\x1b[2;5~\x1b[3;5~\x1b[2^", {}},
    {"alt home page up give nothing", "\x1b[1;3H\x1b[5;3~", {}},
    {"shift f1 f4 f5 f10",
     "\x1b[1;2P\x1b[1;2S\x1b[15;2~\x1b[21;2~",
     {Extended(84), Extended(87), Extended(88), Extended(93)}},
    {"ctrl f1 f10", "\x1b[1;5P\x1b[21;5~\x1b[11^", {Extended(94), Extended(103), Extended(94)}},
    {"alt f1 f10",
     "\x1b[1;3P\x1b[21;3~\x1b\x1b[11~",
     {Extended(104), Extended(113), Extended(104)}},
    {"ss3 modified f1 and arrow",
     "\x1bO2P\x1bO5D\x1bO1;5C",
     {Extended(84), Extended(115), Extended(116)}},
    {"f11 f12 with modifiers give nothing", "\x1b[23;2~\x1b[24;5~\x1b[23;3~\x1b[24$", {}},
    {"shift tab", "\x1b[Z", {Extended(15)}},
    {"alt enter backspace tab give nothing", "\x1b\r\x1b\x7f\x1b\x08\x1b\t", {}},
    {"alt minus equals space", "\x1b-\x1b=\x1b ", {Extended(130), Extended(131), Key(' ', 57)}},
    {"ctrl alt letter is alt letter", "\x1b\x01", {Extended(30)}},
    {"alt bracket gives nothing", "\x1b]", {}},
    {"modify other keys", "\x1b[27;5;13~\x1b[27;3;13~\x1b[27;5;9~", {Key(10, 28)}},
    {"csi u keys", "\x1b[97;5u\x1b[13;3u\x1b[127;3u\x1b[127;2u", {Key(1, 30), Key(8, 14)}},
};

TEST(KeyDecoder, ModifiedKeysGiveTheStandardReadsCodesOrNothing) {
    for (const Case& test : kModifiedCases) {
        std::vector<Keystroke> expected = test.keys;
        // The extra k shows that the decoder took exactly the sequence. Without it, a case that
        // expects nothing would also pass if the decoder were stuck or had swallowed too much.
        expected.push_back(Key('k', 37));
        EXPECT_EQ(DecodeAll(std::string(test.bytes) + "k"), expected) << test.name;
    }
}

// Cursor-position reports (the answer to CSI 6n) give no key and are counted, one read or a
// byte per read; the form that is also F3 with a modifier only while a report is awaited.
TEST(KeyDecoder, CursorReportsGiveNoKey) {
    struct ReportCase {
        std::string_view name;
        std::string_view bytes;
        bool awaited;
        std::vector<Keystroke> keys;
        std::uint32_t reports;
    };
    const ReportCase cases[] = {
        {"row 24 column 80", "\x1b[24;80Rk", false, {Key('k', 37)}, 1},
        {"row 1 column 1", "\x1b[1;1Rk", false, {Key('k', 37)}, 1},
        {"row 5 column 5, not ctrl f3", "\x1b[5;5R", false, {}, 1},
        {"row 1 column 17", "\x1b[1;17R", false, {}, 1},
        {"f3 with modifiers when none is awaited",
         "\x1b[1;2R\x1b[1;5R\x1b[1;3R",
         false,
         {Extended(86), Extended(96), Extended(106)},
         0},
        {"row 1 column 5 while awaited", "\x1b[1;5Rk", true, {Key('k', 37)}, 1},
        {"two reports", "\x1b[3;7R\x1b[1;2R", true, {}, 2},
        {"f3 forms stay keys while awaited",
         "\x1bOR\x1b[R\x1b[13~\x1b[1R",
         true,
         {Extended(61), Extended(61), Extended(61), Extended(61)},
         0},
        {"one number is no report", "\x1b[24R", true, {Extended(61)}, 0},
    };
    for (const ReportCase& test : cases) {
        KeyDecoder whole;
        whole.cursorReportAwaited = test.awaited;
        EXPECT_EQ(Decode(whole, test.bytes, 0), test.keys) << test.name;
        EXPECT_EQ(whole.cursorReports, test.reports) << test.name;
        KeyDecoder split;
        split.cursorReportAwaited = test.awaited;
        std::vector<Keystroke> keys;
        for (std::size_t i = 0; i < test.bytes.size(); ++i) {
            const auto got = Decode(split, test.bytes.substr(i, 1), 0);
            keys.insert(keys.end(), got.begin(), got.end());
        }
        EXPECT_EQ(keys, test.keys) << test.name << ", a byte per read";
        EXPECT_EQ(split.cursorReports, test.reports) << test.name << ", a byte per read";
    }
}

// Byte arrivals at times (ms) and the keystrokes each feed gives; an empty feed is the
// caller's wake-up. deadline is KeyDecoderDeadline after the feed (ms, -1 none).
struct Arrival {
    // Measured from the start of the case, not from the arrival before it.
    std::int64_t ms;
    std::string_view bytes;
    std::vector<Keystroke> keys;
    // Also a point on the case's clock: an ESC at 10 gives 50 here, and later bytes of its
    // sequence leave it at 50.
    std::int64_t deadline;
};

// The arrivals share one decoder, so each one's result depends on those before it.
struct TimedCase {
    std::string_view name;
    std::vector<Arrival> arrivals;
};

// Has to stay above kTimedCases, whose entries copy it: Key is not constexpr, and such objects in
// one file are initialised in the order they are written.
const Keystroke kEscapeKey = Key(27, 1);

// The window is 40 ms from the first ESC and later bytes do not extend it: ESC at 0, [ at 20 and A
// at 45 come apart into three keys, though A followed [ by just 25 ms. A byte that arrives too
// late first releases what was pending and is then read afresh, so a second ESC at 45 opens its
// own window, to 85.
const TimedCase kTimedCases[] = {
    {"lone escape at its deadline",
     {{0, "\x1b", {}, 40}, {39, "", {}, 40}, {40, "", {kEscapeKey}, -1}}},
    {"sequence completed inside the window",
     {{0, "\x1b", {}, 40}, {10, "[", {}, 40}, {30, "B", {Extended(80)}, -1}}},
    {"escape then a letter after the window",
     {{0, "\x1b", {}, 40}, {80, "d", {kEscapeKey, Key('d', 32)}, -1}}},
    {"escape then O after the window",
     {{0, "\x1b", {}, 40}, {60, "O", {kEscapeKey, Key('O', 24)}, -1}}},
    {"escape O in one read is alt o", {{0, "\x1bO", {}, 40}, {40, "", {Extended(24)}, -1}}},
    {"escape bracket nothing completes",
     {{0, "\x1b[", {}, 40}, {40, "", {kEscapeKey, Key('[', 26)}, -1}}},
    {"alt bracket does not swallow the next key",
     {{0, "\x1b[", {}, 40}, {300, "k", {kEscapeKey, Key('[', 26), Key('k', 37)}, -1}}},
    {"bracket inside, final too late",
     {{0, "\x1b", {}, 40},
      {20, "[", {}, 40},
      {45, "A", {kEscapeKey, Key('[', 26), Key('A', 30)}, -1}}},
    {"cut parameters taken apart",
     {{0, "\x1b[1;5", {}, 40},
      {40, "", {kEscapeKey, Key('[', 26), Key('1', 2), Key(';', 39), Key('5', 6)}, -1}}},
    {"alt letter inside the window", {{0, "\x1b", {}, 40}, {39, "x", {Extended(45)}, -1}}},
    {"the window runs from the escape",
     {{10, "\x1b", {}, 50}, {30, "[1;5", {}, 50}, {45, "D", {Extended(115)}, -1}}},
    {"double escape", {{0, "\x1b\x1b", {}, 40}, {40, "", {kEscapeKey, kEscapeKey}, -1}}},
    {"second escape after the first's window",
     {{0, "\x1b", {}, 40}, {45, "\x1b", {kEscapeKey}, 85}, {85, "", {kEscapeKey}, -1}}},
    {"alt up from two escapes", {{0, "\x1b", {}, 40}, {20, "\x1b", {}, 40}, {30, "[A", {}, -1}}},
    {"escape escape letter", {{0, "\x1b\x1bx", {Key(27, 1), Extended(45)}, -1}}},
};

TEST(KeyDecoder, PendingSequenceTiming) {
    for (const TimedCase& test : kTimedCases) {
        KeyDecoder decoder;
        for (const Arrival& arrival : test.arrivals) {
            EXPECT_EQ(Decode(decoder, arrival.bytes, arrival.ms * kMillisecond), arrival.keys)
                << test.name << " at " << arrival.ms << " ms";
            // Read after the feed, since a feed can complete a sequence, release it or start
            // another.
            const std::int64_t deadline = KeyDecoderDeadline(decoder);
            // Folds any negative deadline into -1 and turns the rest into whole milliseconds for
            // the table.
            EXPECT_EQ(deadline < 0 ? -1 : deadline / kMillisecond, arrival.deadline)
                << test.name << " at " << arrival.ms << " ms";
        }
    }
}

// Every CP437 glyph outside ASCII, typed, gives its byte with scan code 0, except the glyphs of
// the bytes that keys type and programs act on.
TEST(KeyDecoder, TypedGlyphsGiveTheirByte) {
    for (int byte = 1; byte < 256; ++byte) {
        if (byte >= 0x20 && byte < 0x7F) continue;
        const std::string_view glyph = kCp437Utf8[static_cast<std::size_t>(byte)].View();
        // These are the codes of Backspace, Tab, Ctrl-Enter, Enter and Escape. Their pictures give
        // nothing when typed, since a program that looks at the character alone would take the
        // picture for the key.
        const bool keyCharacter = byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 27;
        const std::vector<Keystroke> expected =
            keyCharacter ? std::vector<Keystroke>{}
                         : std::vector{Key(static_cast<std::uint8_t>(byte), 0)};
        EXPECT_EQ(DecodeAll(glyph), expected) << byte;
    }
}

TEST(KeyDecoder, TypedText) {
    // DecodeTypedText takes text without a decoder or a time. ASCII in it is dropped because the
    // key presses already report it: a, accented e, b yields just 130. A lead byte cut off by
    // ASCII is lost, but the complete character after it still counts.
    const Case cases[] = {
        {"house and triangles",
         "\xe2\x8c\x82\xe2\x96\xb2\xe2\x96\xbc",
         {Key(127, 0), Key(30, 0), Key(31, 0)}},
        {"smiley", "\xe2\x98\xba", {Key(1, 0)}},
        {"enter, escape and backspace glyphs", "\xe2\x99\xaa\xe2\x86\x90\xe2\x97\x98", {}},
        {"outside cp437", "\xe2\x82\xac\xf0\x9f\x98\x80", {}},
        {"ascii is left to the key presses",
         "a\xc3\xa9"
         "b",
         {Key(130, 0)}},
        {"character cut by ascii",
         "\xc3"
         "a\xc3\xa9",
         {Key(130, 0)}},
    };
    for (const Case& test : cases) {
        DecodedKeys out;
        DecodeTypedText(test.bytes, out);
        const std::vector<Keystroke> keys(
            out.keys.begin(), out.keys.begin() + static_cast<std::ptrdiff_t>(out.count));
        EXPECT_EQ(keys, test.keys) << test.name;
    }
}

TEST(KeyDecoder, NothingPendingHasNoDeadline) {
    KeyDecoder decoder;
    EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
    Decode(decoder, "\xe2\x95", 0); // half a UTF-8 character waits for bytes, not time
    EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
    // Five seconds later the third byte still completes the character, E2 95 94, which is byte
    // 0xC9. An empty feed or a delay must therefore not clear a half-read character.
    EXPECT_EQ(Decode(decoder, "\x94", 5'000 * kMillisecond), std::vector{Key(0xC9, 0)});
}

// Every printable ASCII byte comes through as itself with a scan code.
TEST(KeyDecoder, PrintableAsciiKeepsItsCharacter) {
    for (int byte = 0x20; byte < 0x7F; ++byte) {
        const char text[1] = {static_cast<char>(byte)};
        // The array has no terminating zero, so the length is given explicitly.
        const auto keys = DecodeAll({text, 1});
        // Fatal, because the checks below index the first key.
        ASSERT_EQ(keys.size(), 1u) << byte;
        EXPECT_EQ(keys[0].character, byte);
        EXPECT_NE(keys[0].scanCode, 0) << byte;
    }
}

// The largest output: a pending sequence of kMaxSequenceBytes cut by the first of a full feed,
// so it is taken apart (its ESC and every byte) before the feed's own keys.
TEST(KeyDecoder, FeedLimitsHold) {
    KeyDecoder decoder;
    // With the [ this makes kMaxSequenceBytes bytes after the ESC, the longest sequence that can
    // still be pending; the ESC is the extra one in the backlog check.
    Decode(decoder, "\x1b[" + std::string(kMaxSequenceBytes - 1, '1'), 0);
    // Ten bytes more than a feed may hold: the key count must still stop at kMaxKeysPerFeed and
    // not run past the output array.
    const std::string bytes(kMaxFeedBytes + 10, '\r');
    EXPECT_EQ(KeyDecoderBacklog(decoder), kMaxSequenceBytes + 1);
    const auto keys = Decode(decoder, bytes, 0);
    EXPECT_EQ(keys.size(), kMaxKeysPerFeed);
    EXPECT_EQ(keys.front(), Key(27, 1));
    // Index 0 is the ESC and the next kMaxSequenceBytes entries are the pending bytes, so the
    // first Enter of the new feed stands here.
    EXPECT_EQ(keys[kMaxSequenceBytes + 1], Key(13, 28));
    EXPECT_EQ(keys.back(), Key(13, 28));
}

// The terminal's answers to a query (DECRPM, CSI ? mode ; value $ y) are taken whole wherever
// they fall among the keys; only mode 2026 set or reset (the terminal has it) is noted. rxvt's
// CSI n $ (Shift + key n) is still a key: only a private sequence carries `$` on to its final.
TEST(KeyDecoder, ModeReportsAreTakenWholeAndOnlyAPositiveOneIsNoted) {
    struct AnswerCase {
        std::string_view name;
        std::string_view bytes;
        std::vector<Keystroke> keys;
        bool noted;
    };
    const AnswerCase cases[] = {
        {"set, among letters", "a\x1b[?2026;1$yb", {Key('a', 30), Key('b', 48)}, true},
        {"reset", "\x1b[?2026;2$y", {}, true},
        {"not recognised", "\x1b[?2026;0$yc", {Key('c', 46)}, false},
        {"permanently reset", "\x1b[?2026;4$y", {}, false},
        {"another mode", "\x1b[?1049;1$y", {}, false},
        {"no value", "\x1b[?2026$y", {}, false},
        {"ANSI mode, not private", "\x1b[2026;1$y", {}, false},
        {"two answers, one positive", "\x1b[?25;1$y\x1b[?2026;2$y", {}, true},
        {"rxvt shift+insert stays a key", "\x1b[2$", {Extended(82)}, false},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        std::vector<Keystroke> keys = Decode(decoder, c.bytes, 0);
        const std::vector<Keystroke> late = Decode(decoder, {}, 2'000 * kMillisecond);
        keys.insert(keys.end(), late.begin(), late.end());
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ((decoder.answers & kAnswerSynchronizedUpdates) != 0, c.noted);
    }
    // Cut at every byte across two reads inside the window, between typed keys.
    const std::string_view answer = "x\x1b[?2026;1$yz";
    for (std::size_t cut = 1; cut < answer.size(); ++cut) {
        SCOPED_TRACE(cut);
        KeyDecoder decoder;
        std::vector<Keystroke> keys = Decode(decoder, answer.substr(0, cut), 0);
        const std::vector<Keystroke> rest = Decode(decoder, answer.substr(cut), 5 * kMillisecond);
        keys.insert(keys.end(), rest.begin(), rest.end());
        EXPECT_EQ(keys, (std::vector<Keystroke>{Key('x', 45), Key('z', 44)}));
        EXPECT_NE(decoder.answers & kAnswerSynchronizedUpdates, 0);
    }
}

} // namespace
} // namespace pc
