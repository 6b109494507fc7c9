// Reading and writing .screen text. The parser walks the file line by line: header comment,
// keys, then the three sections (colours, characters, attributes), each closed by "end".
// Every row line is checked for its row number, its 80 cells and its closing bar.
#include "screen_file.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cp437.h"
#include "platform/pc.h"

namespace screenc {

namespace {

// Converts between .screen text and a Screen whose cells hold character and attribute bytes in
// turn. ParseScreen feeds a Parser one line at a time; its section decides whether Line hands the
// text to Key, Colour or Row, and Row stores through Cell. The rows key sizes the cells and the
// legend gives attribute symbols their meaning, so both must come before the layers that need
// them. WriteScreen emits the parts in that same order. Cells from another source need
// CompleteLegend first, because the attributes layer can show just those colour pairs that have a
// symbol.
inline constexpr char kRowBar = '|';
inline constexpr char kComment = '#';
// Matches the two digits that AppendLayer prints with %02d.
inline constexpr int kRowLabelWidth = 2;

// The house legend: the symbols an imported screen gets for the attributes these screens use.
struct HouseSymbol {
    char symbol;
    int foreground;
    int background;
    const char* description;
};
// CompleteLegend adds entries in this order, so the order shows in written files. Symbols and
// colour pairs must each stay unique. Keep the array size equal to the number of entries: a
// surplus slot would be zero-filled and have a null description.
constexpr std::array<HouseSymbol, 12> kHouseLegend{{
    {' ', 7, 0, "blank on black"},
    {'g', 8, 0, "dark grey: rule rows, box frames, label punctuation, emblem shade"},
    {'b', 1, 0, "blue: the shaded ends of the title and help rows"},
    {'W', 15, 1, "white on blue: the title field"},
    {'H', 11, 1, "light cyan on blue: the help row"},
    {'T', 9, 1, "light blue on blue: box title tabs"},
    {'_', 7, 1, "blank on blue: answer strips"},
    {'c', 3, 0, "cyan: question texts"},
    {'C', 11, 0, "light cyan: emphasised words"},
    {'Y', 14, 6, "yellow on brown: emblem centre"},
    {'y', 14, 0, "yellow on black: emblem"},
    {'o', 6, 0, "brown on black: emblem"},
}};

[[noreturn]] void Fail(std::string_view file, int line, const std::string& message) {
    throw Error(std::string(file) + ":" + std::to_string(line) + ": " + message);
}

// The result is a view into the caller's text, not a copy. The casts matter because isspace is
// undefined for negative values, which UTF-8 bytes can be where char is signed.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// At most four digits, so the value stays within 9999 and cannot overflow. Signs and blanks are
// refused, hence a result is never negative. On failure value may hold the digits read so far.
bool ParseNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Header lasts until the first line that is neither blank nor a comment. Keys is the state between
// sections, to which each "end" returns.
enum class Section { Header, Keys, Colours, Characters, Attributes };

struct Parser {
    std::string_view file;
    int line = 0;
    Screen screen;
    Section section = Section::Header;
    bool rowsGiven = false;
    bool coloursDone = false;
    // The two counters give the rows read so far in each layer and thereby the index of the next
    // one.
    int characterRows = 0;
    int attributeRows = 0;

    // Within Parser this name hides the exception type Error, so the throw itself sits in the free
    // function Fail. As it does not return, callers may use a checked optional right after the
    // test.
    [[noreturn]] void Error(const std::string& message) const { Fail(file, line, message); }
    void Key(std::string_view text);
    void Rows(std::string_view value);
    void TextKey(std::string& field, std::string_view value, std::size_t width);
    void Colour(std::string_view text);
    void Row(std::string_view text, bool characters);
    void Cell(int row, int column, char32_t codePoint, bool characters);
    void Line(std::string_view text);
    void Finish();
};

// A single number means one row: "5" gives first and last 5. "3-10" gives 8 rows from row 3. A
// leading dash leaves an empty first part, which ParseNumber refuses.
void Parser::Rows(std::string_view value) {
    const std::size_t dash = value.find('-');
    int first = 0;
    int last = 0;
    const bool ok = dash == std::string_view::npos
                        ? ParseNumber(value, first) && ParseNumber(value, last)
                        : ParseNumber(value.substr(0, dash), first) &&
                              ParseNumber(value.substr(dash + 1), last);
    if (!ok || last < first || last >= kScreenRows) {
        Error("rows must be FIRST-LAST within 0-24, not \"" + std::string(value) + "\"");
    }
    screen.firstRow = first;
    screen.rowCount = last - first + 1;
    // Row and Cell index into this storage without growing it, which is why Line demands the rows
    // key before a layer.
    screen.cells.assign(static_cast<std::size_t>(screen.rowCount * kRowBytes), 0);
    rowsGiven = true;
}

// The first loop proves that each character has a CP437 byte. The width is then counted in
// characters by skipping continuation bytes (10xxxxxx), since a SAUCE field spends one byte on
// each: a two-byte letter counts once.
void Parser::TextKey(std::string& field, std::string_view value, std::size_t width) {
    std::size_t offset = 0;
    while (offset < value.size()) {
        const auto codePoint = DecodeUtf8(value, offset);
        if (!codePoint || !Cp437OfUnicode(*codePoint)) Error("text not in code page 437");
    }
    field = std::string(value);
    std::size_t length = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if ((static_cast<unsigned char>(field[i]) & 0xC0) != 0x80) ++length;
    }
    if (length > width) Error("text longer than " + std::to_string(width) + " characters");
}

void Parser::Key(std::string_view text) {
    const std::size_t space = text.find_first_of(" \t");
    const std::string_view key = text.substr(0, space);
    // A key without a value is allowed here, and AppendKey writes empty ones that way. The test is
    // needed because substr throws when it starts at npos.
    const std::string_view value =
        space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
    if (key == "block") {
        if (!IsIdentifier(value)) Error("block needs a C++ name");
        screen.block = std::string(value);
    } else if (key == "rows") {
        Rows(value);
    } else if (key == "title") {
        TextKey(screen.title, value, kTitleLength);
    } else if (key == "author") {
        TextKey(screen.author, value, kAuthorLength);
    } else if (key == "group") {
        TextKey(screen.group, value, kGroupLength);
    } else if (key == "date") {
        int ignored = 0;
        // ParseNumber takes four digits at most, so the eight are checked in two halves and the
        // numbers dropped. An empty date is accepted.
        if (!value.empty() &&
            (value.size() != kDateLength || !ParseNumber(value.substr(0, 4), ignored) ||
             !ParseNumber(value.substr(4), ignored))) {
            Error("date must be CCYYMMDD");
        }
        screen.date = std::string(value);
    } else {
        Error("unknown key \"" + std::string(key) + "\"");
    }
}

// 'X'  F on B  description
void Parser::Colour(std::string_view text) {
    if (text.size() < 3 || text[0] != '\'' || text[2] != '\'') Error("legend entry: 'X' F on B");
    const char symbol = text[1];
    if (symbol < 0x20 || symbol > 0x7E) Error("legend symbols are printable ASCII");
    std::istringstream fields{std::string(text.substr(3))};
    int foreground = -1;
    int background = -1;
    std::string on;
    if (!(fields >> foreground >> on >> background) || on != "on" || foreground < 0 ||
        foreground > 15 || background < 0 || background > 7) {
        Error("legend entry: 'X' F on B, F 0-15 and B 0-7");
    }
    std::string description;
    std::getline(fields, description);
    if (SymbolOf(screen, pc::MakeAttribute(foreground, background)) != 0) {
        Error("two symbols for one colour pair");
    }
    for (const LegendEntry& entry : screen.legend) {
        if (entry.symbol == symbol) Error(std::string("symbol '") + symbol + "' given twice");
    }
    screen.legend.push_back(
        {symbol, pc::MakeAttribute(foreground, background), std::string(Trim(description))});
}

// The row counts from the block's first row, not from the top of the screen. Row 1, column 2 gives
// 160 + 4 = 164 for the character and 165 for its attribute, so each layer fills its own half of
// the cells.
void Parser::Cell(int row, int column, char32_t codePoint, bool characters) {
    const auto offset = static_cast<std::size_t>(row * kRowBytes + column * kCellBytes);
    if (characters) {
        const auto byte = Cp437OfUnicode(codePoint);
        if (!byte) Error("column " + std::to_string(column) + ": not a code page 437 glyph");
        screen.cells[offset] = *byte;
        return;
    }
    for (const LegendEntry& entry : screen.legend) {
        if (static_cast<char32_t>(static_cast<unsigned char>(entry.symbol)) == codePoint) {
            screen.cells[offset + 1] = entry.attribute;
            return;
        }
    }
    Error("column " + std::to_string(column) + ": symbol not in the legend");
}

// NN|<80 cells>|
void Parser::Row(std::string_view text, bool characters) {
    int& rowsRead = characters ? characterRows : attributeRows;
    int label = 0;
    if (text.size() < kRowLabelWidth + 1 || !ParseNumber(text.substr(0, kRowLabelWidth), label) ||
        text[kRowLabelWidth] != kRowBar) {
        Error("a row line is NN|<80 cells>|");
    }
    // Must come before the cells are stored, because Cell does not check the row against the
    // storage. The label test below also catches skipped, repeated or swapped rows.
    if (rowsRead == screen.rowCount) Error("more rows than the rows key gives");
    if (label != screen.firstRow + rowsRead) {
        Error("row " + std::to_string(screen.firstRow + rowsRead) + " expected here");
    }
    std::size_t offset = kRowLabelWidth + 1;
    // Columns are counted in code points, not bytes. A bar among the 80 cells is therefore plain
    // data; the closing bar is known by its place alone.
    for (int column = 0; column < kColumns; ++column) {
        const auto codePoint = DecodeUtf8(text, offset);
        if (!codePoint) Error("row ends after " + std::to_string(column) + " cells");
        Cell(rowsRead, column, *codePoint, characters);
    }
    // The length is compared first, so text[offset] exists when it is read. Anything after the bar
    // is an error, even a blank.
    if (offset + 1 != text.size() || text[offset] != kRowBar) {
        Error("a row holds 80 cells and ends with |");
    }
    ++rowsRead;
}

void Parser::Line(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    if (section == Section::Header && !trimmed.empty() && trimmed.front() == kComment) {
        // Kept untrimmed, so that WriteScreen can give the header back as it was. Later comments
        // are dropped, among them the rulers above the layers.
        screen.headerComment.emplace_back(text);
        return;
    }
    if (trimmed.empty() || trimmed.front() == kComment) return;
    if (section == Section::Header) section = Section::Keys;
    // Tested before the line goes to its section. It cannot hide content, since a legend entry
    // starts with a quote and a row with a digit.
    if (section != Section::Keys && trimmed == "end") {
        if (section == Section::Colours) coloursDone = true;
        section = Section::Keys;
        return;
    }
    switch (section) {
    case Section::Colours:
        return Colour(trimmed);
    case Section::Characters:
        // Rows get the untrimmed text because their cells and closing bar are found by exact
        // position.
        return Row(text, true);
    case Section::Attributes:
        return Row(text, false);
    default:
        break;
    }
    if (trimmed == "colours") {
        section = Section::Colours;
    } else if (trimmed == "characters" || trimmed == "attributes") {
        if (!rowsGiven) Error("the rows key comes before the layers");
        if (trimmed == "attributes" && !coloursDone) Error("the colours come before attributes");
        section = trimmed == "characters" ? Section::Characters : Section::Attributes;
    } else {
        Key(trimmed);
    }
}

// A given rows key means at least one row, so comparing the counters also catches a layer that is
// absent altogether.
void Parser::Finish() {
    if (section != Section::Keys && section != Section::Header) Error("section without end");
    if (screen.block.empty()) Error("no block key");
    if (!rowsGiven) Error("no rows key");
    if (characterRows != screen.rowCount) Error("the characters layer is missing rows");
    if (attributeRows != screen.rowCount) Error("the attributes layer is missing rows");
}

// The "#" makes the parser skip both lines. With two blanks it is as wide as the "NN|" label,
// which puts each digit above its column.
void AppendRuler(std::string& text) {
    text += "#  0         1         2         3         4         5         6         7\n";
    text += "#  ";
    for (int column = 0; column < kColumns; ++column) text.push_back(char('0' + column % 10));
    text += "\n";
}

void AppendLayer(std::string& text, const Screen& screen, bool characters) {
    text += characters ? "characters\n" : "attributes\n";
    AppendRuler(text);
    for (int row = 0; row < screen.rowCount; ++row) {
        char label[8];
        std::snprintf(label, sizeof label, "%02d|", screen.firstRow + row);
        text += label;
        for (int column = 0; column < kColumns; ++column) {
            const auto offset = static_cast<std::size_t>(row * kRowBytes + column * kCellBytes);
            if (characters) {
                AppendUtf8(text, UnicodeOfCp437(screen.cells[offset]));
            } else {
                // The legend must cover the attribute: SymbolOf returns 0 for an unknown one, and
                // that would put a NUL into the text.
                text.push_back(SymbolOf(screen, screen.cells[offset + 1]));
            }
        }
        text += "|\n";
    }
    text += "end\n";
}

void AppendKey(std::string& text, const char* key, const std::string& value) {
    text += key;
    // Pads the key to eight places, so "rows" gets four blanks. Keys must stay shorter than eight
    // characters, or no blank is left and the unsigned count can wrap.
    if (!value.empty()) text += std::string(8 - std::string_view(key).size(), ' ') + value;
    text += "\n";
}

} // namespace

Screen ParseScreen(std::string_view text, std::string_view fileName) {
    Parser parser;
    parser.file = fileName;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; start then moves past the end and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Files with CR LF line ends need this, as a row must end with its bar.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++parser.line;
        parser.Line(line);
        start = end + 1;
    }
    parser.Finish();
    return parser.screen;
}

// 0 can stand for "none" because Colour and CompleteLegend give printable symbols only.
char SymbolOf(const Screen& screen, std::uint8_t attribute) {
    for (const LegendEntry& entry : screen.legend) {
        if (entry.attribute == attribute) return entry.symbol;
    }
    return 0;
}

namespace {

bool UsesAttribute(const Screen& screen, std::uint8_t attribute) {
    for (std::size_t i = 1; i < screen.cells.size(); i += kCellBytes) {
        if (screen.cells[i] == attribute) return true;
    }
    return false;
}

bool SymbolFree(const Screen& screen, char symbol) {
    for (const LegendEntry& entry : screen.legend) {
        if (entry.symbol == symbol) return false;
    }
    return true;
}

} // namespace

// House symbols first, in the house order; any other colour pair gets the first free letter
// or digit.
void CompleteLegend(Screen& screen) {
    for (const HouseSymbol& house : kHouseLegend) {
        const std::uint8_t attribute = pc::MakeAttribute(house.foreground, house.background);
        if (SymbolOf(screen, attribute) == 0 && SymbolFree(screen, house.symbol) &&
            UsesAttribute(screen, attribute)) {
            screen.legend.push_back({house.symbol, attribute, house.description});
        }
    }
    for (std::size_t i = 1; i < screen.cells.size(); i += kCellBytes) {
        const std::uint8_t attribute = screen.cells[i];
        if (SymbolOf(screen, attribute) != 0) continue;
        if (attribute & 0x80) throw Error("attribute with the blink bit set");
        char symbol = 0;
        for (char candidate = '0'; symbol == 0 && candidate <= 'z'; ++candidate) {
            if (std::isalnum(static_cast<unsigned char>(candidate)) &&
                SymbolFree(screen, candidate)) {
                symbol = candidate;
            }
        }
        if (symbol == 0) throw Error("more colour pairs than legend symbols");
        screen.legend.push_back({symbol, attribute, "added on import"});
    }
}

std::string WriteScreen(const Screen& screen) {
    std::string text;
    for (const std::string& line : screen.headerComment) text += line + "\n";
    if (!screen.headerComment.empty()) text += "\n";
    AppendKey(text, "block", screen.block);
    AppendKey(text, "rows",
              std::to_string(screen.firstRow) + "-" +
                  std::to_string(screen.firstRow + screen.rowCount - 1));
    AppendKey(text, "title", screen.title);
    AppendKey(text, "author", screen.author);
    AppendKey(text, "group", screen.group);
    AppendKey(text, "date", screen.date);
    text += "\ncolours\n";
    for (const LegendEntry& entry : screen.legend) {
        char line[32];
        std::snprintf(line, sizeof line, "'%c' %2d on %d", entry.symbol,
                      pc::AttributeForeground(entry.attribute),
                      pc::AttributeBackground(entry.attribute));
        text += line;
        if (!entry.description.empty()) text += "  " + entry.description;
        text += "\n";
    }
    text += "end\n\n";
    AppendLayer(text, screen, true);
    text += "\n";
    AppendLayer(text, screen, false);
    return text;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An empty file is no error here; it yields an empty text, which ParseScreen then rejects for
    // its missing block key.
    if (!in) throw Error(path + ": cannot read");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteTextFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Error(path + ": cannot write");
}

} // namespace screenc
