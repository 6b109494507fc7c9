// The key decoder's state machine: Ground (plain bytes), Escape (ESC seen), Csi / CsiBracket /
// Ss3 / Discard (inside an escape sequence) and Utf8 (inside a multi-byte character). A byte
// that a phase cannot take ends that phase (the pending sequence is taken apart, see
// key_decoder.h) and is looked at again in the phase that follows, so nothing is lost or
// doubled. Sequence bytes are named here; what a key gives with its modifiers comes from
// the BIOS table in platform/keys.h.
#include "key_decoder.h"

#include <optional>

#include "cp437.h"
#include "escapes.h"
#include "utf8.h"

namespace pc {

namespace {

constexpr auto kCsiIntro = static_cast<std::uint8_t>(escapes::kCsiSecondByte);
constexpr auto kSs3Intro = static_cast<std::uint8_t>(escapes::kSs3SecondByte);
constexpr std::uint8_t kParameterSeparator = ';';
constexpr std::uint8_t kTildeFinal = '~';
constexpr std::uint8_t kBacktabFinal = 'Z';       // Shift+Tab
constexpr std::uint8_t kUnicodeKeyFinal = 'u';    // CSI code ; modifiers u
constexpr int kModifyOtherKeysParameter = 27;     // CSI 27 ; modifiers ; code ~
constexpr std::uint8_t kRxvtShiftFinal = '$';     // CSI n $: Shift + key n
constexpr std::uint8_t kRxvtCtrlFinal = '^';      // CSI n ^: Ctrl + key n
constexpr std::uint8_t kRxvtCtrlShiftFinal = '@'; // CSI n @: Ctrl+Shift + key n
constexpr std::uint8_t kKeypadEnterFinal = 'M';   // SS3 M: keypad Enter
constexpr std::uint8_t kCursorReportFinal = 'R';  // CSI row ; column R; also F3
constexpr int kLargestModifierParameter = 16;     // 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8
constexpr std::uint8_t kPrivateMarker = '?';      // CSI ? ...: a DEC private sequence
constexpr std::uint8_t kModeReportFinal = 'y';    // DECRPM: CSI ? mode ; value $ y
constexpr std::uint8_t kModeReportIntermediate = '$';
constexpr int kLargestReportValue = 100000; // a mode or value with more digits is no answer

struct FinalKey {
    char final;
    std::uint8_t scanCode;
};

// Final bytes shared by the CSI and SS3 forms of the cursor keys, keypad 5 and F1-F4.
constexpr FinalKey kCursorFinals[] = {
    {'A', scan::kUp},     {'B', scan::kDown},   {'C', scan::kRight},  {'D', scan::kLeft},
    {'E', scan::kCentre}, {'H', scan::kHome},   {'F', scan::kEnd},    {'P', scan::kF1},
    {'Q', scan::kF1 + 1}, {'R', scan::kF1 + 2}, {'S', scan::kF1 + 3},
};

// rxvt's modified arrows: CSI a..d with Shift, SS3 a..d with Ctrl.
constexpr FinalKey kRxvtArrowFinals[] = {
    {'a', scan::kUp}, {'b', scan::kDown}, {'c', scan::kRight}, {'d', scan::kLeft}};

struct NumberKey {
    int number;
    std::uint8_t scanCode;
};

// CSI n ~ : the key of each number n (7 and 8 are rxvt's Home and End).
constexpr NumberKey kTildeKeys[] = {
    {1, scan::kHome},    {2, scan::kInsert},   {3, scan::kDelete},  {4, scan::kEnd},
    {5, scan::kPageUp},  {6, scan::kPageDown}, {7, scan::kHome},    {8, scan::kEnd},
    {11, scan::kF1},     {12, scan::kF1 + 1},  {13, scan::kF1 + 2}, {14, scan::kF1 + 3},
    {15, scan::kF1 + 4}, {17, scan::kF1 + 5},  {18, scan::kF1 + 6}, {19, scan::kF1 + 7},
    {20, scan::kF1 + 8}, {21, scan::kF10},     {23, scan::kF11},    {24, scan::kF12},
};

// SS3 keypad keys in application mode: final byte to the character the key types.
constexpr char kKeypadFinals[] = "jklmnopqrstuvwxy";
constexpr char kKeypadCharacters[] = "*+,-./0123456789";

// Linux console F1-F5: ESC [ [ A .. ESC [ [ E.
constexpr std::uint8_t kFirstBracketFinal = 'A';
constexpr std::uint8_t kLastBracketFinal = 'E';

// The glyphs of these bytes are never typed: programs read the bytes as keys.
constexpr std::uint8_t kKeyCharacters[] = {key::kBackspace, key::kTab, key::kCtrlEnter, key::kEnter,
                                           key::kEscape};

void Emit(DecodedKeys& out, Keystroke keystroke) {
    if (out.count < out.keys.size()) out.keys[out.count++] = keystroke;
}

void EmitKey(DecodedKeys& out, std::uint8_t scanCode, std::uint8_t modifiers) {
    if (const std::optional<Keystroke> keystroke = BiosKeystroke(scanCode, modifiers))
        Emit(out, *keystroke);
}

void EmitEscape(DecodedKeys& out) {
    EmitKey(out, scan::kEscape, mod::kNone);
}

// The key of an ASCII byte from a terminal: as the BIOS table types it, except DEL, which
// terminals send for Backspace.
TypedKey TerminalByteKey(std::uint8_t byte) {
    if (byte == ascii::kDelete) return TypedKey{scan::kBackspace, mod::kNone};
    return byte < kTypedKeys.size() ? kTypedKeys[byte] : TypedKey{};
}

std::optional<Keystroke> ByteKeystroke(std::uint8_t byte, std::uint8_t modifiers) {
    const TypedKey typed = TerminalByteKey(byte);
    if (typed.scanCode == 0) return std::nullopt;
    return BiosKeystroke(typed.scanCode, static_cast<std::uint8_t>(typed.modifiers | modifiers));
}

void EmitByteKey(DecodedKeys& out, std::uint8_t byte, std::uint8_t modifiers) {
    if (const std::optional<Keystroke> keystroke = ByteKeystroke(byte, modifiers))
        Emit(out, *keystroke);
}

void StartEscape(KeyDecoder& decoder, std::int64_t since) {
    decoder.phase = DecoderPhase::Escape;
    decoder.escapeSince = since;
    decoder.pendingSize = 0;
}

void Push(KeyDecoder& decoder, std::uint8_t byte) {
    decoder.pending[decoder.pendingSize++] = byte;
}

bool AltPrefix(const KeyDecoder& decoder) {
    return decoder.pendingSize > 0 && decoder.pending[0] == ascii::kEscape;
}

bool IsFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool IsSequenceByte(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool IsDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt); absent is 1.
std::uint8_t ModifierBits(int parameter) {
    if (parameter <= 1) return mod::kNone;
    const int bits = parameter - 1;
    std::uint8_t modifiers = mod::kNone;
    if ((bits & 1) != 0) modifiers |= mod::kShift;
    if ((bits & (2 | 8)) != 0) modifiers |= mod::kAlt;
    if ((bits & 4) != 0) modifiers |= mod::kCtrl;
    return modifiers;
}

// Up to three decimal parameters separated by ";" (-1 where one is empty).
struct Parameters {
    int values[3] = {-1, -1, -1};
    int count = 0;
    bool valid = true;
    int At(int index) const { return index < count ? values[index] : -1; }
};

Parameters ParseParameters(const KeyDecoder& decoder, std::size_t first) {
    Parameters parameters;
    if (first >= decoder.pendingSize) return parameters;
    parameters.count = 1;
    for (std::size_t i = first; i < decoder.pendingSize && parameters.valid; ++i) {
        const std::uint8_t byte = decoder.pending[i];
        int& value = parameters.values[parameters.count - 1];
        if (byte == kParameterSeparator) {
            parameters.valid = parameters.count < 3;
            ++parameters.count;
        } else if (IsDigit(byte)) {
            value = (value < 0 ? 0 : value) * 10 + (byte - '0');
            parameters.valid = value <= static_cast<int>(kLargestCodePoint);
        } else {
            parameters.valid = false; // private markers < = > ?, ":" and intermediates
        }
    }
    return parameters;
}

std::size_t ParameterStart(const KeyDecoder& decoder) {
    return (AltPrefix(decoder) ? 1u : 0u) + 1u; // after the second ESC and the "[" or "O"
}

std::uint8_t FinalKeyOf(const FinalKey* finals, std::size_t count, std::uint8_t final) {
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::uint8_t>(finals[i].final) == final) return finals[i].scanCode;
    }
    return 0;
}

std::uint8_t TildeKey(int number) {
    for (const NumberKey& key : kTildeKeys) {
        if (key.number == number) return key.scanCode;
    }
    return 0;
}

// CSI 27;m;code~ (xterm's modifyOtherKeys) and CSI code;m u: an ASCII key with modifiers.
void EmitCodeKey(DecodedKeys& out, int code, std::uint8_t modifiers) {
    if (code >= 0 && code < static_cast<int>(kTypedKeys.size()))
        EmitByteKey(out, static_cast<std::uint8_t>(code), modifiers);
}

// rxvt's CSI n $ / ^ / @: key n with Shift / Ctrl / Ctrl+Shift; 0 for any other final.
std::uint8_t RxvtSuffixModifiers(std::uint8_t final) {
    switch (final) {
    case kRxvtShiftFinal:
        return mod::kShift;
    case kRxvtCtrlFinal:
        return mod::kCtrl;
    case kRxvtCtrlShiftFinal:
        return mod::kCtrl | mod::kShift;
    default:
        return 0;
    }
}

// The DECRPM answer for synchronized updates: "[" "?" 2026 ";" 1 or 2 "$", then the final.
void NoteModeReport(KeyDecoder& decoder, std::uint8_t final) {
    const std::size_t start = ParameterStart(decoder);
    if (AltPrefix(decoder) || final != kModeReportFinal || decoder.pendingSize < start + 4 ||
        decoder.pending[start] != kPrivateMarker ||
        decoder.pending[decoder.pendingSize - 1] != kModeReportIntermediate) {
        return;
    }
    int values[2] = {-1, -1};
    int count = 0;
    for (std::size_t i = start + 1; i + 1 < decoder.pendingSize; ++i) {
        const std::uint8_t byte = decoder.pending[i];
        if (byte == kParameterSeparator && count == 0 && values[0] >= 0) {
            count = 1;
        } else if (IsDigit(byte) && values[count] < kLargestReportValue) {
            values[count] = (values[count] < 0 ? 0 : values[count]) * 10 + (byte - '0');
        } else {
            return;
        }
    }
    const bool hasMode = values[1] == escapes::kModeSet || values[1] == escapes::kModeReset;
    if (values[0] == escapes::kSynchronizedUpdateMode && hasMode)
        decoder.answers |= kAnswerSynchronizedUpdates;
}

// rxvt's CSI n $ carries one number alone; with a private marker or a separator the `$` is
// an intermediate byte (a DECRPM answer's), and the sequence goes on to its final.
bool OneNumber(const KeyDecoder& decoder) {
    for (std::size_t i = ParameterStart(decoder); i < decoder.pendingSize; ++i)
        if (!IsDigit(decoder.pending[i])) return false;
    return true;
}

void DispatchCsi(const KeyDecoder& decoder, std::uint8_t final, DecodedKeys& out) {
    const Parameters parameters = ParseParameters(decoder, ParameterStart(decoder));
    if (!parameters.valid) return;
    const std::uint8_t alt = AltPrefix(decoder) ? mod::kAlt : mod::kNone;
    const auto modifiers = static_cast<std::uint8_t>(ModifierBits(parameters.At(1)) | alt);
    const int number = parameters.At(0);
    if (final == kTildeFinal && number == kModifyOtherKeysParameter && parameters.count == 3) {
        EmitCodeKey(out, parameters.At(2), modifiers);
    } else if (final == kTildeFinal) {
        if (const std::uint8_t key = TildeKey(number)) EmitKey(out, key, modifiers);
    } else if (const std::uint8_t rxvt = RxvtSuffixModifiers(final)) {
        if (const std::uint8_t key = TildeKey(number))
            EmitKey(out, key, static_cast<std::uint8_t>(rxvt | alt));
    } else if (final == kUnicodeKeyFinal) {
        EmitCodeKey(out, number, modifiers);
    } else if (final == kBacktabFinal) {
        EmitKey(out, scan::kTab, static_cast<std::uint8_t>(modifiers | mod::kShift));
    } else if (const std::uint8_t key =
                   FinalKeyOf(kCursorFinals, std::size(kCursorFinals), final)) {
        EmitKey(out, key, modifiers);
    } else if (const std::uint8_t arrow =
                   FinalKeyOf(kRxvtArrowFinals, std::size(kRxvtArrowFinals), final)) {
        EmitKey(out, arrow, static_cast<std::uint8_t>(mod::kShift | alt));
    }
}

// A cursor-position report, or false for a key (see key_decoder.h): counted, no key.
bool TakeCursorReport(KeyDecoder& decoder, std::uint8_t final) {
    if (final != kCursorReportFinal || AltPrefix(decoder)) return false;
    const Parameters parameters = ParseParameters(decoder, ParameterStart(decoder));
    const int row = parameters.At(0);
    const int column = parameters.At(1);
    if (!parameters.valid || parameters.count != 2 || row < 1 || column < 1) return false;
    const bool modifiedF3 = row == 1 && column >= 2 && column <= kLargestModifierParameter;
    if (modifiedF3 && !decoder.cursorReportAwaited) return false;
    ++decoder.cursorReports;
    return true;
}

// SS3 with a modifier puts it as the only or the second parameter: SS3 5 A, SS3 1;5 A.
void DispatchSs3(const KeyDecoder& decoder, std::uint8_t final, DecodedKeys& out) {
    const Parameters parameters = ParseParameters(decoder, ParameterStart(decoder));
    if (!parameters.valid) return;
    const std::uint8_t alt = AltPrefix(decoder) ? mod::kAlt : mod::kNone;
    const auto modifiers =
        static_cast<std::uint8_t>(ModifierBits(parameters.At(parameters.count > 1 ? 1 : 0)) | alt);
    if (const std::uint8_t key = FinalKeyOf(kCursorFinals, std::size(kCursorFinals), final)) {
        EmitKey(out, key, modifiers);
        return;
    }
    if (const std::uint8_t arrow =
            FinalKeyOf(kRxvtArrowFinals, std::size(kRxvtArrowFinals), final)) {
        EmitKey(out, arrow, static_cast<std::uint8_t>(mod::kCtrl | alt));
        return;
    }
    if (final == kKeypadEnterFinal) {
        EmitKey(out, scan::kEnter, modifiers);
        return;
    }
    for (std::size_t i = 0; kKeypadFinals[i] != 0; ++i) {
        if (static_cast<std::uint8_t>(kKeypadFinals[i]) == final)
            EmitByteKey(out, static_cast<std::uint8_t>(kKeypadCharacters[i]), modifiers);
    }
}

void DecodeByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out);

// See key_decoder.h: the ESC with the byte after it, then every later byte as a key of its
// own, decoded as if it had arrived with the ESC.
void TakeApart(KeyDecoder& decoder, DecodedKeys& out) {
    const std::array<std::uint8_t, kMaxSequenceBytes> bytes = decoder.pending;
    const std::size_t size = decoder.pendingSize;
    const std::int64_t since = decoder.escapeSince;
    decoder.phase = DecoderPhase::Ground;
    decoder.pendingSize = 0;
    std::size_t next = 0;
    const std::optional<Keystroke> alt =
        size > 0 ? ByteKeystroke(bytes[0], mod::kAlt) : std::nullopt;
    if (alt) {
        Emit(out, *alt);
        next = 1;
    } else {
        EmitEscape(out);
    }
    for (std::size_t i = next; i < size; ++i) DecodeByte(decoder, bytes[i], since, out);
}

void StartUtf8(KeyDecoder& decoder, std::uint8_t byte) {
    const Utf8Lead lead = Utf8LeadOf(byte);
    if (lead.continuationBytes <= 0) return; // a stray continuation byte or an invalid lead
    decoder.utf8Value = lead.bits;
    decoder.utf8Left = lead.continuationBytes;
    decoder.utf8Min = lead.smallest;
    decoder.phase = DecoderPhase::Utf8;
}

void GroundByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    if (byte == ascii::kEscape) {
        StartEscape(decoder, now);
    } else if (byte < 0x80) {
        EmitByteKey(out, byte, mod::kNone);
    } else {
        StartUtf8(decoder, byte);
    }
}

// Returns false when the byte is to be looked at again.
bool EscapeByte(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (byte == kCsiIntro || byte == kSs3Intro) {
        Push(decoder, byte);
        decoder.phase = byte == kCsiIntro ? DecoderPhase::Csi : DecoderPhase::Ss3;
        return true;
    }
    if (AltPrefix(decoder)) {
        TakeApart(decoder, out); // ESC ESC x: Escape, then ESC x
        return false;
    }
    if (byte == ascii::kEscape) {
        Push(decoder, byte); // a sequence may follow with Alt held
        return true;
    }
    decoder.phase = DecoderPhase::Ground;
    if (byte >= 0x80) {
        EmitEscape(out); // Escape, then a character
        return false;
    }
    EmitByteKey(out, byte, mod::kAlt);
    return true;
}

bool SequenceByte(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    const bool csi = decoder.phase == DecoderPhase::Csi;
    const std::size_t parameterStart = ParameterStart(decoder);
    const bool noParameters = decoder.pendingSize == parameterStart;
    const bool rxvtShift = csi && byte == kRxvtShiftFinal && !noParameters && OneNumber(decoder);
    if (csi && noParameters && byte == kCsiIntro) {
        Push(decoder, byte);
        decoder.phase = DecoderPhase::CsiBracket;
    } else if (IsFinalByte(byte) || rxvtShift) {
        if (!csi) {
            DispatchSs3(decoder, byte, out);
        } else if (!TakeCursorReport(decoder, byte)) {
            NoteModeReport(decoder, byte);
            DispatchCsi(decoder, byte, out);
        }
        decoder.phase = DecoderPhase::Ground;
        decoder.pendingSize = 0;
    } else if (IsSequenceByte(byte)) {
        if (decoder.pendingSize == decoder.pending.size()) {
            decoder.phase = DecoderPhase::Discard;
        } else {
            Push(decoder, byte);
        }
    } else {
        TakeApart(decoder, out); // cut by a control byte or a byte over 0x7E
        return false;
    }
    return true;
}

bool BracketByte(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (!IsFinalByte(byte)) {
        TakeApart(decoder, out);
        return false;
    }
    if (byte >= kFirstBracketFinal && byte <= kLastBracketFinal) {
        const std::uint8_t alt = AltPrefix(decoder) ? mod::kAlt : mod::kNone;
        EmitKey(out, static_cast<std::uint8_t>(scan::kF1 + byte - kFirstBracketFinal), alt);
    }
    decoder.phase = DecoderPhase::Ground;
    decoder.pendingSize = 0;
    return true;
}

void DiscardByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now) {
    if (byte == ascii::kEscape) {
        StartEscape(decoder, now);
    } else if (IsFinalByte(byte)) {
        decoder.phase = DecoderPhase::Ground;
        decoder.pendingSize = 0;
    }
}

bool Utf8Byte(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (!IsUtf8Continuation(byte)) {
        decoder.phase = DecoderPhase::Ground; // cut character dropped
        return false;
    }
    decoder.utf8Value = AddUtf8Continuation(decoder.utf8Value, byte);
    if (--decoder.utf8Left > 0) return true;
    decoder.phase = DecoderPhase::Ground;
    const char32_t value = decoder.utf8Value;
    const bool valid = IsWellFormedCodePoint(value, decoder.utf8Min);
    Keystroke keystroke;
    if (valid && TypedCharacterKeystroke(value, keystroke)) Emit(out, keystroke);
    return true;
}

bool DecodeStep(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    switch (decoder.phase) {
    case DecoderPhase::Ground:
        GroundByte(decoder, byte, now, out);
        return true;
    case DecoderPhase::Escape:
        return EscapeByte(decoder, byte, out);
    case DecoderPhase::Csi:
    case DecoderPhase::Ss3:
        return SequenceByte(decoder, byte, out);
    case DecoderPhase::CsiBracket:
        return BracketByte(decoder, byte, out);
    case DecoderPhase::Discard:
        DiscardByte(decoder, byte, now);
        return true;
    case DecoderPhase::Utf8:
        return Utf8Byte(decoder, byte, out);
    }
    return true;
}

// A step that does not take the byte has ended a phase and dropped at least the pending ESC,
// so the loop ends (in Ground at the latest).
void DecodeByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    while (!DecodeStep(decoder, byte, now, out)) {
    }
}

// Taking a sequence apart may leave another ESC pending from the same bytes; it arrived with
// the first, so its window has closed too.
void SettleByTime(KeyDecoder& decoder, std::int64_t now, DecodedKeys& out) {
    for (;;) {
        const std::int64_t deadline = KeyDecoderDeadline(decoder);
        if (deadline < 0 || now < deadline) return;
        if (decoder.phase == DecoderPhase::Discard) {
            decoder.phase = DecoderPhase::Ground; // only a terminal sends these: dropped
            decoder.pendingSize = 0;
            return;
        }
        TakeApart(decoder, out);
    }
}

} // namespace

std::int64_t KeyDecoderDeadline(const KeyDecoder& decoder) {
    switch (decoder.phase) {
    case DecoderPhase::Escape:
    case DecoderPhase::Csi:
    case DecoderPhase::CsiBracket:
    case DecoderPhase::Ss3:
    case DecoderPhase::Discard:
        return decoder.escapeSince + kEscapeWindowNanoseconds;
    default:
        return -1;
    }
}

std::size_t KeyDecoderBacklog(const KeyDecoder& decoder) {
    return KeyDecoderDeadline(decoder) < 0 ? 0 : decoder.pendingSize + 1;
}

void DecodeKeys(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size,
                std::int64_t nowNanoseconds, DecodedKeys& out) {
    out.count = 0;
    SettleByTime(decoder, nowNanoseconds, out);
    if (size > kMaxFeedBytes) size = kMaxFeedBytes;
    for (std::size_t i = 0; i < size; ++i) DecodeByte(decoder, bytes[i], nowNanoseconds, out);
}

bool TypedCharacterKeystroke(char32_t codePoint, Keystroke& keystroke) {
    const int byte = UnicodeToCp437(codePoint);
    if (byte < 0) return false;
    for (const std::uint8_t character : kKeyCharacters) {
        if (byte == character) return false;
    }
    keystroke = Keystroke{static_cast<std::uint8_t>(byte), 0};
    return true;
}

void DecodeTypedText(std::string_view text, DecodedKeys& out) {
    out.count = 0;
    KeyDecoder decoder;
    for (const char c : text.substr(0, kMaxFeedBytes)) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            decoder.phase = DecoderPhase::Ground; // also cuts a character left unfinished
        } else {
            DecodeByte(decoder, byte, 0, out);
        }
    }
}

} // namespace pc
