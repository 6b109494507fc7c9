// .BIN export and import with the SAUCE record described in bin_file.h. SAUCE text fields are
// code page 437; the .screen keys are UTF-8, so both directions go through the glyph table.
#include "bin_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "cp437.h"

namespace screenc {

namespace {

// Builds a .BIN in memory from a Screen and takes one apart again. ExportBin copies the cells,
// appends the SUB byte and has MakeSauce encode the record. ImportBin runs ReadSauce first,
// because the record decides through DataLength where the cells stop, and it checks size, row
// count and attributes before it replaces the cells or text fields. PutText and GetText convert
// the text fields, one for each direction.
inline constexpr std::size_t kIdOffset = 0;
inline constexpr std::size_t kVersionOffset = 5;
// The widths of title, author, group and date come from screen_file.h and must stay in step with
// these offsets: PutText fills the whole width, so a wider field would run into its neighbour.
inline constexpr std::size_t kTitleOffset = 7;
inline constexpr std::size_t kAuthorOffset = 42;
inline constexpr std::size_t kGroupOffset = 62;
inline constexpr std::size_t kDateOffset = 82;
inline constexpr std::size_t kFileSizeOffset = 90;
inline constexpr std::size_t kDataTypeOffset = 94;
inline constexpr std::size_t kFileTypeOffset = 95;
inline constexpr std::size_t kCommentsOffset = 104;
inline constexpr std::size_t kFlagsOffset = 105;
inline constexpr std::size_t kFontOffset = 106;
inline constexpr std::size_t kFontLength = 22;
inline constexpr std::size_t kCommentLineBytes = 64;
inline constexpr std::size_t kCommentHeaderBytes = 5; // "COMNT"
inline constexpr std::uint8_t kBlank = 0x20;
inline constexpr std::uint8_t kBlinkBit = 0x80;

using Record = std::array<std::uint8_t, kSauceBytes>;

// UTF-8 text into a blank-filled CP437 field (characters the table lacks become '?').
void PutText(Record& record, std::size_t offset, std::size_t width, const std::string& text,
             std::uint8_t fill) {
    // Filling first leaves proper padding after a short text or a malformed sequence, which ends
    // the copy. The index i counts places in the field while at counts UTF-8 bytes, so a two-byte
    // letter takes one place; text beyond the width is cut off.
    std::memset(record.data() + offset, fill, width);
    std::size_t at = 0;
    for (std::size_t i = 0; i < width && at < text.size(); ++i) {
        const auto codePoint = DecodeUtf8(text, at);
        if (!codePoint) break;
        record[offset + i] = Cp437OfUnicode(*codePoint).value_or(std::uint8_t{'?'});
    }
}

// A CP437 field back into UTF-8, without its trailing blanks and NULs.
std::string GetText(const std::uint8_t* field, std::size_t width) {
    while (width > 0 && (field[width - 1] == kBlank || field[width - 1] == 0)) --width;
    std::string text;
    for (std::size_t i = 0; i < width; ++i) {
        // A NUL inside the text becomes a space, since UnicodeOfCp437 would turn it into the
        // visible symbol U+2400.
        AppendUtf8(text, field[i] == 0 ? char32_t{' '} : UnicodeOfCp437(field[i]));
    }
    return text;
}

// Where the cells end: at the recorded file size if it is plausible, else before the
// comment block and the SUB byte.
std::size_t DataLength(const std::vector<std::uint8_t>& file, const Sauce& sauce) {
    // This cannot wrap: ImportBin calls DataLength after ReadSauce has found a record, so the file
    // has at least 128 bytes. One exported row makes 160 + 1 + 128 = 289 bytes; end is 161, the
    // recorded size 160 fits, and 160 is returned.
    std::size_t end = file.size() - kSauceBytes;
    if (sauce.comments > 0) {
        // Two comment lines take 5 + 64 * 2 = 133 bytes. A count too large for the file is
        // ignored, which keeps end from wrapping below zero.
        const std::size_t block = kCommentHeaderBytes + kCommentLineBytes * sauce.comments;
        if (block <= end) end -= block;
    }
    if (sauce.fileSize > 0 && sauce.fileSize <= end) return sauce.fileSize;
    while (end > 0 && file[end - 1] == kEndOfFile) --end;
    return end;
}

} // namespace

Record MakeSauce(const Sauce& sauce) {
    // Zeroed here because nothing below writes bytes 96 to 103, which must be 0.
    Record record{};
    std::memcpy(record.data() + kIdOffset, "SAUCE", 5);
    std::memcpy(record.data() + kVersionOffset, "00", 2);
    PutText(record, kTitleOffset, kTitleLength, sauce.title, kBlank);
    PutText(record, kAuthorOffset, kAuthorLength, sauce.author, kBlank);
    PutText(record, kGroupOffset, kGroupLength, sauce.group, kBlank);
    PutText(record, kDateOffset, kDateLength, sauce.date, kBlank);
    for (std::size_t i = 0; i < 4; ++i) {
        // Lowest byte first: a size of 4000, 0x0FA0, is stored as A0 0F 00 00.
        record[kFileSizeOffset + i] = static_cast<std::uint8_t>(sauce.fileSize >> (8 * i));
    }
    record[kDataTypeOffset] = sauce.dataType;
    record[kFileTypeOffset] = sauce.fileType;
    record[kCommentsOffset] = sauce.comments;
    record[kFlagsOffset] = sauce.flags;
    PutText(record, kFontOffset, kFontLength, sauce.font, 0);
    return record;
}

bool ReadSauce(const std::vector<std::uint8_t>& file, Sauce& sauce) {
    if (file.size() < kSauceBytes) return false;
    // The record is found by counting back from the end of the file. When the ID is not there,
    // sauce is left unchanged.
    const std::uint8_t* record = file.data() + file.size() - kSauceBytes;
    if (std::memcmp(record + kIdOffset, "SAUCE", 5) != 0) return false;
    sauce.title = GetText(record + kTitleOffset, kTitleLength);
    sauce.author = GetText(record + kAuthorOffset, kAuthorLength);
    sauce.group = GetText(record + kGroupOffset, kGroupLength);
    sauce.date = GetText(record + kDateOffset, kDateLength);
    sauce.fileSize = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Widened before the shift, so that the top byte moves by 24 bits in unsigned arithmetic
        // and not into the sign bit of an int.
        sauce.fileSize |= std::uint32_t{record[kFileSizeOffset + i]} << (8 * i);
    }
    sauce.dataType = record[kDataTypeOffset];
    sauce.fileType = record[kFileTypeOffset];
    sauce.comments = record[kCommentsOffset];
    sauce.flags = record[kFlagsOffset];
    sauce.font = GetText(record + kFontOffset, kFontLength);
    return true;
}

std::vector<std::uint8_t> ExportBin(const Screen& screen) {
    std::vector<std::uint8_t> file = screen.cells;
    // The comments member is not named, so it keeps its default 0, in line with a file that has no
    // comment block.
    Sauce sauce{.title = screen.title,
                .author = screen.author,
                .group = screen.group,
                .date = screen.date,
                .fileSize = static_cast<std::uint32_t>(screen.cells.size()),
                .dataType = kBinaryTextType,
                .fileType = kBinaryTextWidthCode,
                .flags = kSauceFlags,
                .font = kSauceFont};
    file.push_back(kEndOfFile);
    const Record record = MakeSauce(sauce);
    file.insert(file.end(), record.begin(), record.end());
    return file;
}

void ImportBin(const std::vector<std::uint8_t>& file, Screen& screen) {
    Sauce sauce;
    const bool hasSauce = ReadSauce(file, sauce);
    std::size_t length = file.size();
    if (hasSauce) {
        if (sauce.dataType != kBinaryTextType) throw Error("not binary text (SAUCE data type)");
        if (sauce.fileType != kBinaryTextWidthCode) throw Error("not 80 columns wide");
        length = DataLength(file, sauce);
    } else {
        while (length > 0 && file[length - 1] == kEndOfFile) --length;
    }
    if (length == 0 || length % kRowBytes != 0) throw Error("not whole rows of 80 cells");
    const int rows = static_cast<int>(length / kRowBytes);
    // A screen without rows takes the count of the file; one loaded with --like already has a
    // count, which the next test compares.
    if (screen.rowCount == 0) screen.rowCount = rows;
    if (rows != screen.rowCount || screen.firstRow + rows > kScreenRows) {
        throw Error("the file has " + std::to_string(rows) + " rows, the block " +
                    std::to_string(screen.rowCount));
    }
    // Attributes lie at the odd offsets. For i = 165 the message names cell 165 / 2 % 80 = 2 and
    // row 165 / 160 = 1, counted from the top of the file. Bit 7 is refused because a legend entry
    // has backgrounds 0-7 only.
    for (std::size_t i = 1; i < length; i += kCellBytes) {
        if (file[i] & kBlinkBit) {
            throw Error("cell " + std::to_string(i / kCellBytes % kColumns) + ", row " +
                        std::to_string(i / kRowBytes) + ": blink bit set");
        }
    }
    screen.cells.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    // Without a record the screen keeps the texts it came with, such as those of the --like
    // reference.
    if (hasSauce) {
        screen.title = sauce.title;
        screen.author = sauce.author;
        screen.group = sauce.group;
        screen.date = sauce.date;
    }
    CompleteLegend(screen);
}

std::vector<std::uint8_t> ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(path + ": cannot read");
    // Stream buffer iterators take the raw bytes, including those that formatted input would skip
    // as white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here, because write leaves the stream in its failed state.
    if (!out) throw Error(path + ": cannot write");
}

} // namespace screenc
