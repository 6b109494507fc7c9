// The .BIN and .ANS readers and the .BIN writer of a kit's screens. Both readers first take the
// SAUCE record (and its comment block) off the end and check what it says about the data, then
// read the cells; a cell with attribute bit 7 (blink, or a bright background under iCE colour)
// is refused at its place, as the programs never set that bit.
#include "kit_screens.h"

#include <algorithm>

namespace appgen {

namespace {

inline constexpr std::string_view kSauceId = "SAUCE";
inline constexpr std::string_view kCommentId = "COMNT";
inline constexpr std::size_t kCommentLineBytes = 64;
inline constexpr std::size_t kSauceSizeAt = 90;
inline constexpr std::size_t kSauceDataTypeAt = 94;
inline constexpr std::size_t kSauceFileTypeAt = 95;
inline constexpr std::size_t kSauceTInfo1At = 96;
inline constexpr std::size_t kSauceCommentsAt = 104;
inline constexpr std::size_t kSauceFlagsAt = 105;
inline constexpr std::size_t kSauceFontAt = 106;
inline constexpr std::uint8_t kCharacterType = 1;
inline constexpr std::uint8_t kAnsiFileType = 1;
inline constexpr std::uint8_t kBinaryTextType = 5;
inline constexpr std::uint8_t kSauceFlags = 0x0C; // iCE off, 9-pixel letters, display aspect
inline constexpr std::string_view kSauceFont = "IBM VGA";
inline constexpr std::uint8_t kBlinkBit = 0x80;
inline constexpr std::uint8_t kBlankCell = 0x20;
inline constexpr std::uint8_t kStartAttribute = 0x07; // light grey on black
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kCsiOpen = '[';
inline constexpr int kMaxParameters = 16;
inline constexpr int kMaxParameterValue = 9999;
inline constexpr int kColumns = pc::kTextColumns;
// SGR colours run black, red, green, yellow, blue, magenta, cyan, white; the PC's attribute
// bits run blue, green, red, so 1 and 4, 3 and 6 trade places.
inline constexpr std::array<int, 8> kPcColourOfSgr = {0, 4, 2, 6, 1, 5, 3, 7};

struct Sauce {
    bool present = false;
    std::uint32_t size = 0;
    std::uint8_t dataType = 0;
    std::uint8_t fileType = 0;
    std::uint16_t tinfo1 = 0;
};

std::string ByteAt(std::size_t offset) {
    return "byte " + std::to_string(offset);
}

std::string CellPlace(int row, int column, std::size_t offset) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column) + " (" +
           ByteAt(offset) + ")";
}

bool Fail(FileProblem& problem, std::string place, std::string what) {
    problem = {std::move(place), std::move(what)};
    return false;
}

std::uint32_t Little32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view id) {
    return bytes.size() >= id.size() && std::equal(id.begin(), id.end(), bytes.begin());
}

// Splits file into its data and SAUCE record; the data keeps no SUB at its end.
bool TakeSauce(std::span<const std::uint8_t>& data, Sauce& sauce, FileProblem& problem) {
    if (data.size() < kSauceBytes || !StartsWith(data.last(kSauceBytes), kSauceId)) {
        if (!data.empty() && data.back() == kSub) data = data.first(data.size() - 1);
        return true;
    }
    const std::size_t recordAt = data.size() - kSauceBytes;
    const std::span<const std::uint8_t> record = data.subspan(recordAt);
    sauce = {true, Little32(record.subspan(kSauceSizeAt, 4)), record[kSauceDataTypeAt],
             record[kSauceFileTypeAt],
             static_cast<std::uint16_t>(record[kSauceTInfo1At] | record[kSauceTInfo1At + 1] << 8)};
    std::size_t end = recordAt;
    if (const std::size_t lines = record[kSauceCommentsAt]; lines > 0) {
        const std::size_t blockBytes = kCommentId.size() + lines * kCommentLineBytes;
        if (blockBytes > end || !StartsWith(data.subspan(end - blockBytes), kCommentId))
            return Fail(problem, ByteAt(recordAt + kSauceCommentsAt),
                        "the SAUCE record counts comment lines the file does not hold");
        end -= blockBytes;
    }
    data = data.first(end);
    if (!data.empty() && data.back() == kSub) data = data.first(data.size() - 1);
    if (sauce.size != 0 && sauce.size != data.size())
        return Fail(problem, ByteAt(recordAt + kSauceSizeAt),
                    "the SAUCE record gives " + std::to_string(sauce.size) +
                        " bytes of data, the file holds " + std::to_string(data.size()));
    return true;
}

bool CheckBlink(std::uint8_t attribute, int row, int column, std::size_t offset,
                FileProblem& problem) {
    if ((attribute & kBlinkBit) == 0) return true;
    return Fail(problem, CellPlace(row, column, offset),
                "a blinking or iCE colour cell (attribute bit 7); a kit's cells keep it clear");
}

// The canvas of an .ANS: cursor, attribute state and the rows drawn so far.
struct Canvas {
    BlockCells& block;
    int row = 0;
    int column = 0;
    int savedRow = 0;
    int savedColumn = 0;
    bool wrapPending = false; // column 79 written: the next cell goes to the next row
    int foreground = 7;
    int background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

std::uint8_t AttributeOf(const Canvas& canvas) {
    int foreground = canvas.foreground + (canvas.bold ? 8 : 0);
    int background = canvas.background;
    if (canvas.reverse) std::swap(foreground, background);
    return static_cast<std::uint8_t>((canvas.blink ? kBlinkBit : 0) | (background & 7) << 4 |
                                     (foreground & 15));
}

void BlankCells(Canvas& canvas, int row, int fromColumn, int toColumn) {
    for (int column = fromColumn; column < toColumn; ++column) {
        const auto at = static_cast<std::size_t>(row * pc::kTextRowBytes + column * 2);
        canvas.block.cells[at] = kBlankCell;
        canvas.block.cells[at + 1] = kStartAttribute;
    }
}

bool PutCell(Canvas& canvas, std::uint8_t character, std::size_t offset, FileProblem& problem) {
    if (canvas.wrapPending) {
        canvas.wrapPending = false;
        canvas.column = 0;
        ++canvas.row;
    }
    if (canvas.row >= kMaxBlockRows)
        return Fail(problem, CellPlace(canvas.row, canvas.column, offset),
                    "a cell below row 21; rows 22-24 hold no block");
    const std::uint8_t attribute = AttributeOf(canvas);
    if (!CheckBlink(attribute, canvas.row, canvas.column, offset, problem)) return false;
    const auto at = static_cast<std::size_t>(canvas.row * pc::kTextRowBytes + canvas.column * 2);
    canvas.block.cells[at] = character;
    canvas.block.cells[at + 1] = attribute;
    canvas.block.rowCount = std::max(canvas.block.rowCount, canvas.row + 1);
    if (canvas.column == kColumns - 1) {
        canvas.wrapPending = true;
    } else {
        ++canvas.column;
    }
    return true;
}

bool SetGraphics(Canvas& canvas, std::span<const int> values, std::size_t offset,
                 FileProblem& problem) {
    for (const int value : values) {
        if (value == 0) {
            canvas.foreground = 7;
            canvas.background = 0;
            canvas.bold = canvas.blink = canvas.reverse = false;
        } else if (value == 1) {
            canvas.bold = true;
        } else if (value == 5) {
            canvas.blink = true;
        } else if (value == 7) {
            canvas.reverse = true;
        } else if (value >= 30 && value <= 37) {
            canvas.foreground = kPcColourOfSgr[static_cast<std::size_t>(value - 30)];
        } else if (value >= 40 && value <= 47) {
            canvas.background = kPcColourOfSgr[static_cast<std::size_t>(value - 40)];
        } else {
            return Fail(problem, ByteAt(offset),
                        "SGR " + std::to_string(value) + " is none of 0, 1, 5, 7, 30-37 and 40-47");
        }
    }
    return true;
}

int Clamp(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

// One CSI sequence with its parameters (missing ones 0) and final byte.
bool RunSequence(Canvas& canvas, std::span<const int> values, bool isPrivate, std::uint8_t final,
                 std::size_t offset, FileProblem& problem) {
    const int first = values.empty() ? 0 : values[0];
    const int count = std::max(first, 1);
    if (isPrivate && (final == 'h' || final == 'l')) return true; // modes: nothing to draw
    canvas.wrapPending = false;
    switch (final) {
    case 'A':
        canvas.row = std::max(canvas.row - count, 0);
        return true;
    case 'B':
        canvas.row = std::min(canvas.row + count, pc::kTextRows - 1);
        return true;
    case 'C':
        canvas.column = std::min(canvas.column + count, kColumns - 1);
        return true;
    case 'D':
        canvas.column = std::max(canvas.column - count, 0);
        return true;
    case 'H':
    case 'f':
        canvas.row = Clamp(count, 1, pc::kTextRows) - 1;
        canvas.column = Clamp(values.size() > 1 ? std::max(values[1], 1) : 1, 1, kColumns) - 1;
        return true;
    case 's':
        canvas.savedRow = canvas.row;
        canvas.savedColumn = canvas.column;
        return true;
    case 'u':
        canvas.row = canvas.savedRow;
        canvas.column = canvas.savedColumn;
        return true;
    case 'm':
        return SetGraphics(canvas, values.empty() ? std::span<const int>{&first, 1} : values,
                           offset, problem);
    case 'J':
        if (first == 2) {
            canvas.block.cells.fill(0);
            for (int row = 0; row < kMaxBlockRows; ++row) BlankCells(canvas, row, 0, kColumns);
            canvas.row = canvas.column = 0;
            return true;
        }
        break;
    case 'K':
        if (first == 0 && canvas.row < kMaxBlockRows) {
            BlankCells(canvas, canvas.row, canvas.column, kColumns);
            return true;
        }
        break;
    default:
        break;
    }
    return Fail(problem, ByteAt(offset), "an escape sequence a kit screen may not hold");
}

// Reads ESC [ params final from data at offset; offset ends past it.
bool TakeSequence(Canvas& canvas, std::span<const std::uint8_t> data, std::size_t& offset,
                  FileProblem& problem) {
    const std::size_t start = offset;
    if (offset + 1 >= data.size() || data[offset + 1] != kCsiOpen)
        return Fail(problem, ByteAt(start), "ESC not followed by [");
    offset += 2;
    std::array<int, kMaxParameters> values{};
    std::size_t count = 0;
    bool isPrivate = false;
    if (offset < data.size() && data[offset] == '?') {
        isPrivate = true;
        ++offset;
    }
    bool inValue = false;
    for (; offset < data.size(); ++offset) {
        const std::uint8_t byte = data[offset];
        if (byte >= '0' && byte <= '9') {
            if (!inValue && count == values.size())
                return Fail(problem, ByteAt(start), "an escape sequence with too many values");
            if (!inValue) ++count;
            inValue = true;
            values[count - 1] = std::min(values[count - 1] * 10 + (byte - '0'), kMaxParameterValue);
        } else if (byte == ';') {
            if (!inValue) {
                if (count == values.size())
                    return Fail(problem, ByteAt(start), "an escape sequence with too many values");
                ++count;
            }
            inValue = false;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            ++offset;
            return RunSequence(canvas, std::span<const int>(values.data(), count), isPrivate, byte,
                               start, problem);
        } else {
            break;
        }
    }
    return Fail(problem, ByteAt(start), "an escape sequence cut short or malformed");
}

} // namespace

bool ReadBinScreen(std::span<const std::uint8_t> file, BlockCells& block, FileProblem& problem) {
    std::span<const std::uint8_t> data = file;
    Sauce sauce;
    if (!TakeSauce(data, sauce, problem)) return false;
    if (sauce.present && sauce.dataType == kBinaryTextType && sauce.fileType != kColumns / 2)
        return Fail(problem, ByteAt(file.size() - kSauceBytes + kSauceFileTypeAt),
                    "the SAUCE record gives " + std::to_string(sauce.fileType * 2) +
                        " columns; a kit screen has 80");
    if (data.empty() || data.size() % pc::kTextRowBytes != 0)
        return Fail(problem, ByteAt(0),
                    std::to_string(data.size()) +
                        " bytes of cells are no whole rows of 80 columns (160 bytes a row)");
    const auto rows = static_cast<int>(data.size() / pc::kTextRowBytes);
    if (rows > kMaxBlockRows)
        return Fail(problem, ByteAt(static_cast<std::size_t>(kMaxBlockRows) * pc::kTextRowBytes),
                    std::to_string(rows) + " rows; a block has at most 22 (rows 22-24 hold none)");
    for (std::size_t at = 1; at < data.size(); at += 2) {
        const auto cell = static_cast<int>(at / 2);
        if (!CheckBlink(data[at], cell / kColumns, cell % kColumns, at, problem)) return false;
    }
    block = {};
    std::copy(data.begin(), data.end(), block.cells.begin());
    block.rowCount = rows;
    return true;
}

bool ReadAnsScreen(std::span<const std::uint8_t> file, BlockCells& block, FileProblem& problem) {
    std::span<const std::uint8_t> data = file;
    Sauce sauce;
    if (!TakeSauce(data, sauce, problem)) return false;
    if (sauce.present && sauce.dataType == kCharacterType && sauce.fileType == kAnsiFileType &&
        sauce.tinfo1 != 0 && sauce.tinfo1 != kColumns)
        return Fail(problem, ByteAt(file.size() - kSauceBytes + kSauceTInfo1At),
                    "the SAUCE record gives " + std::to_string(sauce.tinfo1) +
                        " columns; a kit screen has 80");
    block = {};
    Canvas canvas{block};
    for (int row = 0; row < kMaxBlockRows; ++row) BlankCells(canvas, row, 0, kColumns);
    for (std::size_t offset = 0; offset < data.size();) {
        const std::uint8_t byte = data[offset];
        if (byte == kSub) break;
        if (byte == kEscape) {
            if (!TakeSequence(canvas, data, offset, problem)) return false;
            continue;
        }
        if (byte == kCarriageReturn) {
            canvas.column = 0;
            canvas.wrapPending = false;
        } else if (byte == kLineFeed) {
            if (!canvas.wrapPending) ++canvas.row;
            canvas.wrapPending = false;
        } else if (!PutCell(canvas, byte, offset, problem)) {
            return false;
        }
        ++offset;
    }
    if (block.rowCount == 0) return Fail(problem, ByteAt(0), "no cell is drawn");
    return true;
}

std::vector<std::uint8_t> WriteBinScreen(const pc::ScreenBlock& block, std::string_view title) {
    const auto dataBytes = static_cast<std::size_t>(block.rowCount) * pc::kTextRowBytes;
    std::vector<std::uint8_t> file(block.cells, block.cells + dataBytes);
    file.push_back(kSub);
    std::array<std::uint8_t, kSauceBytes> record{};
    std::fill(record.begin() + 5, record.begin() + kSauceSizeAt - 8, std::uint8_t{' '});
    std::fill(record.begin() + kSauceSizeAt - 8, record.begin() + kSauceSizeAt, std::uint8_t{' '});
    std::copy(kSauceId.begin(), kSauceId.end(), record.begin());
    record[5] = '0';
    record[6] = '0';
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 35), record.begin() + 7);
    for (int i = 0; i < 4; ++i)
        record[kSauceSizeAt + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(dataBytes >> (8 * i));
    record[kSauceDataTypeAt] = kBinaryTextType;
    record[kSauceFileTypeAt] = kColumns / 2;
    record[kSauceFlagsAt] = kSauceFlags;
    std::copy(kSauceFont.begin(), kSauceFont.end(), record.begin() + kSauceFontAt);
    file.insert(file.end(), record.begin(), record.end());
    return file;
}

} // namespace appgen
