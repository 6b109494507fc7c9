// Terminal input bytes to PC keystrokes, as a pure function of bytes and time.
//
// A terminal sends keys as bytes: printable ASCII as itself, control keys as control codes,
// cursor and function keys as escape sequences (CSI "ESC [" or SS3 "ESC O" forms, a modifier
// parameter when Shift, Ctrl or Alt is held), Alt+key as ESC before the key, non-ASCII
// characters as UTF-8. The decoder names the PC key and its modifiers and takes the keystroke
// from the BIOS table (platform/keys.h), so a combination the standard read does not know
// gives nothing, never the plain key.
//
// Timing: a sequence must be complete kEscapeWindowNanoseconds after its ESC arrived (the
// arrival time is the nowNanoseconds of the feed that brought the ESC). Each feed first
// settles what has run out of time; the caller feeds again (with no bytes) at
// KeyDecoderDeadline(). A sequence that runs out of time, or that a byte which cannot belong
// to it cuts (a control byte, a byte over 0x7E), is taken apart: the ESC and the byte after
// it are Alt+that key when the standard read has that keystroke (ESC O is Alt+O), otherwise
// the ESC is Escape; every later byte is a key of its own, decoded again as if it had arrived
// with the ESC. So ESC alone is Escape, ESC [ is Escape then "[", and an ESC whose window
// closed before the next byte came is Escape, that byte a key of its own. Complete sequences
// the decoder does not know, and over-long ones, are swallowed whole.
//
// Cursor-position reports (CSI row ; column R, a terminal's answer to CSI 6n) give no key; each
// is counted in cursorReports. xterm sends the same form for F3 with a modifier (CSI 1 ; 2..16
// R), so that one is a report only while the host awaits one (cursorReportAwaited) and Shift,
// Ctrl or Alt+F3 otherwise; every other row and column is a report always, since no key sends
// it (the standard read has no key for an F3 with a row).
//
// Answers: the terminal's answer to a query is input too. A report (CSI ? 2026 ; 1 $ y, and
// any CSI whose `$` follows more than one number) is swallowed whole like any sequence the
// decoder does not know, its intermediate `$` included, so no byte of it becomes a key however
// late it comes (rxvt's CSI n $ is Shift + key n); the answer to the DECRQM query for
// synchronized updates (CSI ? 2026 ; 1 $ y or ; 2 $ y: the terminal has mode 2026) is noted in
// KeyDecoder::answers for the presenter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keys.h"
#include "platform/pc.h"

namespace pc {

// 40 ms leaves room for the wake-up, so a lone Escape is there within 50 ms of the key press.
// A terminal sends a whole sequence in one write, far faster; a person cannot type ESC and
// another key this close together.
inline constexpr std::int64_t kEscapeWindowNanoseconds = 40'000'000;
inline constexpr std::size_t kMaxSequenceBytes = 32;
inline constexpr std::size_t kMaxFeedBytes = 256;
// A feed yields at most one keystroke per byte it brings, plus one for each byte that was
// pending when it began and one for that sequence's ESC.
inline constexpr std::size_t kMaxKeysPerFeed = kMaxFeedBytes + kMaxSequenceBytes + 1;

enum class DecoderPhase : std::uint8_t {
    Ground,
    Escape,     // ESC seen (or ESC ESC)
    Csi,        // ESC [ and parameters so far
    CsiBracket, // ESC [ [ (Linux console F1-F5)
    Ss3,        // ESC O and parameters so far
    Discard,    // an over-long sequence: swallow up to its final byte
    Utf8,       // inside a multi-byte UTF-8 character
};

struct KeyDecoder {
    DecoderPhase phase = DecoderPhase::Ground;
    // The bytes after the pending sequence's ESC: a second ESC first when two came (Alt held
    // with a cursor or function key), then "[" or "O" and the parameter bytes.
    std::array<std::uint8_t, kMaxSequenceBytes> pending{};
    std::size_t pendingSize = 0;
    std::int64_t escapeSince = 0; // arrival time of the pending sequence's ESC
    char32_t utf8Value = 0;
    int utf8Left = 0;                 // continuation bytes still expected
    char32_t utf8Min = 0;             // smallest code point the lead byte allows (overlong check)
    bool cursorReportAwaited = false; // set by the host while an answer to CSI 6n may come
    std::uint32_t cursorReports = 0;  // cursor-position reports taken, counted on
    std::uint8_t answers = 0;         // kAnswer* bits: what the terminal has said about itself
};

// KeyDecoder::answers: the terminal has synchronized updates (DECRPM for mode 2026).
inline constexpr std::uint8_t kAnswerSynchronizedUpdates = 1u;

struct DecodedKeys {
    std::array<Keystroke, kMaxKeysPerFeed> keys{};
    std::size_t count = 0;
};

// Feeds up to kMaxFeedBytes bytes that arrived at nowNanoseconds (any monotonic clock);
// the keystrokes they complete are appended to out (which the call clears first). Bytes past
// kMaxFeedBytes are not looked at: the caller feeds them in the next call.
void DecodeKeys(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size,
                std::int64_t nowNanoseconds, DecodedKeys& out);

// When the caller must feed again (with no bytes) to settle a pending sequence, or -1 if
// nothing waits on time.
std::int64_t KeyDecoderDeadline(const KeyDecoder& decoder);

// How many keystrokes the pending bytes may still give (taken apart: one each, and one for
// their ESC). A host that must not overfill the keyboard buffer reads that many bytes fewer.
std::size_t KeyDecoderBacklog(const KeyDecoder& decoder);

// The keystroke of a typed character that a key press does not give by itself: a CP437 glyph
// outside ASCII gives its byte with scan code 0, as Alt+numpad does on the PC. The glyphs of
// the bytes that keys type and programs act on (8 Backspace, 9 Tab, 10 Ctrl+Enter, 13 Enter,
// 27 Escape) give nothing, since ReadKeyCode returns only the character; so do characters
// outside CP437. Returns false for nothing.
bool TypedCharacterKeystroke(char32_t codePoint, Keystroke& keystroke);

// The typed characters of UTF-8 text (a window's text input), by the rule above; its ASCII
// characters are left to the key presses that typed them.
void DecodeTypedText(std::string_view text, DecodedKeys& out);

} // namespace pc
