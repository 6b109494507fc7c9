// The key decoder's state machine: Ground (plain bytes), Escape (ESC seen), Csi / Ss3 / Discard
// (inside an escape sequence) and Utf8 (inside a multi-byte character). Every byte moves the
// machine at most one step and yields at most one keystroke; a byte that ends a sequence
// early is looked at again in Ground, so nothing is lost or doubled.
#include "key_decoder.h"

#include "cp437.h"
#include "escapes.h"

namespace pc {

namespace {

// Sequences cut short (ESC [ with no final byte) are given up this long after their ESC.
constexpr std::int64_t kPartialSequenceNanoseconds = 1'000'000'000;

constexpr std::uint8_t kEscapeCharacter = 27;
constexpr std::uint8_t kEnterCharacter = 13;
constexpr std::uint8_t kLineFeedCharacter = 10;
constexpr std::uint8_t kTabCharacter = 9;
constexpr std::uint8_t kBackspaceCharacter = 8;
constexpr std::uint8_t kNulScanCode = 3; // Ctrl-@ on a PC: character 0, scan code 3

struct ScanPair {
    char character;
    std::uint8_t scanCode;
};

// US keyboard: the key each printable character is typed on.
constexpr ScanPair kPrintableScanCodes[] = {
    {' ', 57}, {'!', 2},  {'"', 40},  {'#', 4},  {'$', 5},  {'%', 6},  {'&', 8},  {'\'', 40},
    {'(', 10}, {')', 11}, {'*', 9},   {'+', 13}, {',', 51}, {'-', 12}, {'.', 52}, {'/', 53},
    {'0', 11}, {'1', 2},  {'2', 3},   {'3', 4},  {'4', 5},  {'5', 6},  {'6', 7},  {'7', 8},
    {'8', 9},  {'9', 10}, {':', 39},  {';', 39}, {'<', 51}, {'=', 13}, {'>', 52}, {'?', 53},
    {'@', 3},  {'[', 26}, {'\\', 43}, {']', 27}, {'^', 7},  {'_', 12}, {'`', 41}, {'a', 30},
    {'b', 48}, {'c', 46}, {'d', 32},  {'e', 18}, {'f', 33}, {'g', 34}, {'h', 35}, {'i', 23},
    {'j', 36}, {'k', 37}, {'l', 38},  {'m', 50}, {'n', 49}, {'o', 24}, {'p', 25}, {'q', 16},
    {'r', 19}, {'s', 31}, {'t', 20},  {'u', 22}, {'v', 47}, {'w', 17}, {'x', 45}, {'y', 21},
    {'z', 44}, {'{', 26}, {'|', 43},  {'}', 27}, {'~', 41},
};

constexpr std::array<std::uint8_t, 128> BuildScanTable() {
    std::array<std::uint8_t, 128> table{};
    for (const ScanPair& pair : kPrintableScanCodes) {
        table[static_cast<std::size_t>(pair.character)] = pair.scanCode;
        if (pair.character >= 'a' && pair.character <= 'z') {
            table[static_cast<std::size_t>(pair.character - 'a' + 'A')] = pair.scanCode;
        }
    }
    return table;
}

constexpr std::array<std::uint8_t, 128> kScanTable = BuildScanTable();

// Control codes without a letter of their own: Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_ (0x1C-0x1F).
constexpr std::uint8_t kHighControlScanCodes[4] = {43, 27, 7, 12};

// CSI n ~ : the key of each parameter n (0 = none).
constexpr std::uint8_t kTildeKeys[25] = {
    0,
    scan::kHome,
    scan::kInsert,
    scan::kDelete,
    scan::kEnd, // 0-4
    scan::kPageUp,
    scan::kPageDown,
    scan::kHome,
    scan::kEnd,
    0, // 5-9
    0,
    59,
    60,
    61,
    62, // 10-14: F1-F4
    63,
    0,
    64,
    65,
    66, // 15-19: F5, F6-F8
    67,
    68,
    0,
    scan::kF11,
    scan::kF12, // 20-24
};

struct FinalKey {
    char final;
    std::uint8_t scanCode;
};

// Final bytes shared by the CSI and SS3 forms of the cursor keys and F1-F4.
constexpr FinalKey kCursorFinals[] = {
    {'A', scan::kUp},     {'B', scan::kDown},   {'C', scan::kRight}, {'D', scan::kLeft},
    {'H', scan::kHome},   {'F', scan::kEnd},    {'P', scan::kF1},    {'Q', scan::kF1 + 1},
    {'R', scan::kF1 + 2}, {'S', scan::kF1 + 3},
};

// SS3 keypad keys in application mode: final byte to the character the key types.
constexpr char kKeypadFinals[] = "jklmnopqrstuvwxy";
constexpr char kKeypadCharacters[] = "*+,-./0123456789";

void Emit(DecodedKeys& out, std::uint8_t character, std::uint8_t scanCode) {
    if (out.count < out.keys.size()) out.keys[out.count++] = Keystroke{character, scanCode};
}

void EmitExtended(DecodedKeys& out, std::uint8_t scanCode) {
    Emit(out, 0, scanCode);
}

void EmitEscape(DecodedKeys& out) {
    Emit(out, kEscapeCharacter, scan::kEscape);
}

void StartEscape(KeyDecoder& decoder, std::int64_t now) {
    decoder.phase = DecoderPhase::Escape;
    decoder.escapeSince = now;
    decoder.sequenceSize = 0;
}

bool IsFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool IsSequenceByte(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

std::uint8_t CursorFinalKey(std::uint8_t final) {
    for (const FinalKey& key : kCursorFinals) {
        if (static_cast<std::uint8_t>(key.final) == final) return key.scanCode;
    }
    return 0;
}

// The first decimal parameter of a CSI sequence, -1 when there is none or it is private.
int FirstParameter(const KeyDecoder& decoder) {
    int value = -1;
    for (std::size_t i = 0; i < decoder.sequenceSize; ++i) {
        const std::uint8_t byte = decoder.sequence[i];
        if (byte == ';') break;
        if (byte < '0' || byte > '9') return -1;
        value = (value < 0 ? 0 : value) * 10 + (byte - '0');
        if (value > 1000) return -1;
    }
    return value;
}

bool HasPrivateOrIntermediate(const KeyDecoder& decoder) {
    for (std::size_t i = 0; i < decoder.sequenceSize; ++i) {
        const std::uint8_t byte = decoder.sequence[i];
        if (byte < 0x30 || byte > 0x3B) return true; // intermediates, or < = > ?
    }
    return false;
}

void DispatchCsi(const KeyDecoder& decoder, std::uint8_t final, DecodedKeys& out) {
    if (HasPrivateOrIntermediate(decoder)) return;
    if (final == '~') {
        const int parameter = FirstParameter(decoder);
        if (parameter >= 0 && parameter < static_cast<int>(std::size(kTildeKeys)) &&
            kTildeKeys[parameter] != 0) {
            EmitExtended(out, kTildeKeys[parameter]);
        }
        return;
    }
    if (final == 'Z') {
        EmitExtended(out, scan::kTab); // Shift+Tab
        return;
    }
    if (const std::uint8_t key = CursorFinalKey(final); key != 0) EmitExtended(out, key);
}

void DispatchSs3(std::uint8_t final, DecodedKeys& out) {
    if (const std::uint8_t key = CursorFinalKey(final); key != 0) {
        EmitExtended(out, key);
        return;
    }
    if (final == 'M') {
        Emit(out, kEnterCharacter, scan::kEnter);
        return;
    }
    for (std::size_t i = 0; kKeypadFinals[i] != 0; ++i) {
        if (static_cast<std::uint8_t>(kKeypadFinals[i]) == final) {
            const auto character = static_cast<std::uint8_t>(kKeypadCharacters[i]);
            Emit(out, character, AsciiScanCode(character));
        }
    }
}

void StartUtf8(KeyDecoder& decoder, std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        decoder.utf8Value = byte & 0x1Fu;
        decoder.utf8Left = 1;
        decoder.utf8Min = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        decoder.utf8Value = byte & 0x0Fu;
        decoder.utf8Left = 2;
        decoder.utf8Min = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        decoder.utf8Value = byte & 0x07u;
        decoder.utf8Left = 3;
        decoder.utf8Min = 0x10000;
    } else {
        return; // a stray continuation byte or an invalid lead: dropped
    }
    decoder.phase = DecoderPhase::Utf8;
}

void GroundByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    if (byte == kEscapeCharacter) {
        StartEscape(decoder, now);
    } else if (byte == kEnterCharacter || byte == kLineFeedCharacter) {
        Emit(out, byte, scan::kEnter);
    } else if (byte == kTabCharacter) {
        Emit(out, kTabCharacter, scan::kTab);
    } else if (byte == kBackspaceCharacter || byte == static_cast<std::uint8_t>(escapes::kDelete)) {
        Emit(out, kBackspaceCharacter, scan::kBackspace);
    } else if (byte == 0) {
        EmitExtended(out, kNulScanCode);
    } else if (byte <= 26) {
        Emit(out, byte, kScanTable[static_cast<std::size_t>('a' + byte - 1)]); // Ctrl+letter
    } else if (byte < 0x20) {
        Emit(out, byte, kHighControlScanCodes[byte - 0x1C]);
    } else if (byte < 0x7F) {
        Emit(out, byte, kScanTable[byte]);
    } else {
        StartUtf8(decoder, byte);
    }
}

// Returns false when the byte is to be looked at again in Ground.
bool EscapeByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    if (byte == static_cast<std::uint8_t>(escapes::kCsiSecondByte)) {
        decoder.phase = DecoderPhase::Csi;
    } else if (byte == static_cast<std::uint8_t>(escapes::kSs3SecondByte)) {
        decoder.phase = DecoderPhase::Ss3;
    } else if (byte == kEscapeCharacter) {
        EmitEscape(out);
        StartEscape(decoder, now);
    } else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
        EmitExtended(out, kScanTable[byte]); // Alt+letter
        decoder.phase = DecoderPhase::Ground;
    } else if (byte >= '0' && byte <= '9') {
        const int index = byte == '0' ? 9 : byte - '1';
        EmitExtended(out, static_cast<std::uint8_t>(scan::kAltDigitOne + index));
        decoder.phase = DecoderPhase::Ground;
    } else if (byte > 0x20 && byte < 0x7F) {
        decoder.phase = DecoderPhase::Ground; // Alt+punctuation: no PC key, swallowed
    } else {
        EmitEscape(out); // Escape, then a key that is not part of a sequence
        decoder.phase = DecoderPhase::Ground;
        return false;
    }
    return true;
}

bool SequenceByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    const bool csi = decoder.phase == DecoderPhase::Csi;
    if (csi && decoder.sequenceSize == 0 && byte == '[') {
        decoder.phase = DecoderPhase::CsiBracket;
    } else if (IsSequenceByte(byte)) {
        if (decoder.sequenceSize == decoder.sequence.size()) {
            decoder.phase = DecoderPhase::Discard;
        } else {
            decoder.sequence[decoder.sequenceSize++] = byte;
        }
    } else if (IsFinalByte(byte)) {
        if (csi) {
            DispatchCsi(decoder, byte, out);
        } else {
            DispatchSs3(byte, out);
        }
        decoder.phase = DecoderPhase::Ground;
    } else if (byte == kEscapeCharacter) {
        StartEscape(decoder, now); // the cut sequence is swallowed
    } else {
        decoder.phase = DecoderPhase::Ground;
        return false;
    }
    return true;
}

// Linux console F1-F5: ESC [ [ A .. ESC [ [ E.
void BracketByte(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (byte >= 'A' && byte <= 'E')
        EmitExtended(out, static_cast<std::uint8_t>(scan::kF1 + byte - 'A'));
    decoder.phase = DecoderPhase::Ground;
}

void DiscardByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now) {
    if (byte == kEscapeCharacter) {
        StartEscape(decoder, now);
    } else if (IsFinalByte(byte)) {
        decoder.phase = DecoderPhase::Ground;
    }
}

bool Utf8Byte(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if ((byte & 0xC0) != 0x80) {
        decoder.phase = DecoderPhase::Ground; // cut character dropped
        return false;
    }
    decoder.utf8Value = (decoder.utf8Value << 6) | (byte & 0x3Fu);
    if (--decoder.utf8Left > 0) return true;
    decoder.phase = DecoderPhase::Ground;
    const char32_t value = decoder.utf8Value;
    const bool valid =
        value >= decoder.utf8Min && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    if (!valid) return true;
    if (const int character = UnicodeToCp437(value); character >= 0) {
        Emit(out, static_cast<std::uint8_t>(character), 0);
    }
    return true;
}

void DecodeByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t now, DecodedKeys& out) {
    bool consumed = true;
    switch (decoder.phase) {
    case DecoderPhase::Ground:
        GroundByte(decoder, byte, now, out);
        break;
    case DecoderPhase::Escape:
        consumed = EscapeByte(decoder, byte, now, out);
        break;
    case DecoderPhase::Csi:
    case DecoderPhase::Ss3:
        consumed = SequenceByte(decoder, byte, now, out);
        break;
    case DecoderPhase::CsiBracket:
        BracketByte(decoder, byte, out);
        break;
    case DecoderPhase::Discard:
        DiscardByte(decoder, byte, now);
        break;
    case DecoderPhase::Utf8:
        consumed = Utf8Byte(decoder, byte, out);
        break;
    }
    if (!consumed) GroundByte(decoder, byte, now, out);
}

void SettleByTime(KeyDecoder& decoder, std::int64_t now, DecodedKeys& out) {
    const std::int64_t deadline = KeyDecoderDeadline(decoder);
    if (deadline < 0 || now < deadline) return;
    if (decoder.phase == DecoderPhase::Escape) EmitEscape(out);
    decoder.phase = DecoderPhase::Ground; // a sequence cut short is swallowed
}

} // namespace

std::uint8_t AsciiScanCode(std::uint8_t character) {
    return character < kScanTable.size() ? kScanTable[character] : 0;
}

std::int64_t KeyDecoderDeadline(const KeyDecoder& decoder) {
    switch (decoder.phase) {
    case DecoderPhase::Escape:
        return decoder.escapeSince + kLoneEscapeNanoseconds;
    case DecoderPhase::Csi:
    case DecoderPhase::CsiBracket:
    case DecoderPhase::Ss3:
    case DecoderPhase::Discard:
        return decoder.escapeSince + kPartialSequenceNanoseconds;
    default:
        return -1;
    }
}

void DecodeKeys(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t size,
                std::int64_t nowNanoseconds, DecodedKeys& out) {
    out.count = 0;
    SettleByTime(decoder, nowNanoseconds, out);
    if (size > kMaxFeedBytes) size = kMaxFeedBytes;
    for (std::size_t i = 0; i < size; ++i) DecodeByte(decoder, bytes[i], nowNanoseconds, out);
}

} // namespace pc
