// ReadKit: kit.toml through a well-kept TOML parser (strangers write these files, and a parser
// that many programs use already knows their mistakes: quoting, escapes, duplicate keys,
// broken UTF-8), then each value checked and copied into KitStorage. Unknown keys are refused
// too, so that a misspelt key never silently falls back to nothing.
//
// Layout rules, each checked with the line that breaks it: 1 to 9 sections; every screen on
// rows 0-21; a page's fields on its block's rows, from column 2, column + length <= 80 (the
// strip's right margin stays on the screen), length 1-78, no two strips (margins included)
// overlapping, one label width per page; menu items of one width on rows 1-22; texts in code
// page 437 glyphs without control bytes; the largest form within the form buffer.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <toml++/impl/preprocessor.h>
// The parser marks some branches unreachable that odd input can reach (3.3.0: a character of
// U+00A1-U+0499 where a blank may stand); should one be reached, the process
// ends there rather than running on undefined (MoveAwkwardCharacters keeps it from the one
// known).
#undef TOML_UNREACHABLE
#define TOML_UNREACHABLE std::abort()
#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>

#include "kit_layout.h"
#include "kit_reader.h"
#include "platform/kit/cp437.h"
#include "platform/kit/utf8.h"

namespace appgen {

namespace {

inline constexpr std::uint8_t kFirstPrintable = 0x20;
inline constexpr std::uint8_t kDelete = 0x7F;
inline constexpr int kFileNameLength = 12;
inline constexpr int kMaxColour = 15;
inline constexpr int kMaxBackground = 7;

// The parser (3.3.0) looks up every character where a blank may stand in a table that is
// wrong for most of U+00A1-U+FEFE (é, ½, α, Σ ...): it reaches a branch marked unreachable.
// Before parsing, each of those characters is moved to the private-use plane, U+F00A1-U+FFEFE,
// which the table answers right, and Cp437Text moves it back. A file's own characters of
// that range are refused, so that no text can mean two things.
inline constexpr char32_t kFirstMoved = 0xA1;
inline constexpr char32_t kLastMoved = 0xFEFE;
inline constexpr char32_t kMovedBy = 0xF0000;

struct Reader {
    KitStorage& storage;
    KitProblem& problem;
};

std::string LineOf(const toml::node& node) {
    return "line " + std::to_string(node.source().begin.line);
}

bool Fail(Reader& reader, std::string place, std::string what) {
    reader.problem = {std::string(kKitTomlName), std::move(place), std::move(what)};
    return false;
}

bool OnlyKeys(Reader& reader, const toml::table& table,
              std::initializer_list<std::string_view> keys) {
    for (const auto& [key, node] : table)
        if (std::find(keys.begin(), keys.end(), key.str()) == keys.end())
            return Fail(reader, LineOf(node), "unknown key `" + std::string(key.str()) + "`");
    return true;
}

const toml::table* Table(Reader& reader, const toml::table& parent, std::string_view key) {
    const toml::node* node = parent.get(key);
    if (node == nullptr) {
        Fail(reader, LineOf(parent), "the table `" + std::string(key) + "` is missing");
        return nullptr;
    }
    if (!node->is_table()) {
        Fail(reader, LineOf(*node), "`" + std::string(key) + "` must be a table");
        return nullptr;
    }
    return node->as_table();
}

bool Integer(Reader& reader, const toml::table& table, std::string_view key, int low, int high,
             int& value) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return Fail(reader, LineOf(table), "`" + std::string(key) + "` is missing");
    if (!node->is_integer())
        return Fail(reader, LineOf(*node), "`" + std::string(key) + "` must be a whole number");
    const std::int64_t number = node->as_integer()->get();
    if (number < low || number > high)
        return Fail(reader, LineOf(*node),
                    "`" + std::string(key) + "` is " + std::to_string(number) + ", not within " +
                        std::to_string(low) + "-" + std::to_string(high));
    value = static_cast<int>(number);
    return true;
}

// The text's glyphs as CP437 bytes, kept in the storage's text pool.
bool Cp437Text(Reader& reader, const toml::node& node, std::string_view text,
               std::string_view& kept) {
    KitStorage& storage = reader.storage;
    const std::size_t start = storage.textUsed;
    while (!text.empty()) {
        const pc::Utf8Character character = pc::DecodeUtf8(text);
        char32_t code = character.codePoint;
        if (code >= kFirstMoved + kMovedBy && code <= kLastMoved + kMovedBy) code -= kMovedBy;
        const int byte = code < 0x80 ? static_cast<int>(code) : pc::UnicodeToCp437(code);
        if (byte < kFirstPrintable || byte == kDelete)
            return Fail(reader, LineOf(node),
                        "a text holds a control character or a glyph outside code page 437");
        if (storage.textUsed == storage.text.size())
            return Fail(reader, LineOf(node), "the kit's texts are longer than 16 KiB together");
        storage.text[storage.textUsed++] = static_cast<char>(byte);
        text.remove_prefix(character.size);
    }
    kept = {storage.text.data() + start, storage.textUsed - start};
    return true;
}

bool String(Reader& reader, const toml::node& node, std::string_view what, std::size_t longest,
            std::string_view& kept) {
    if (!node.is_string())
        return Fail(reader, LineOf(node), std::string(what) + " must be a string");
    if (!Cp437Text(reader, node, node.as_string()->get(), kept)) return false;
    if (kept.size() > longest)
        return Fail(reader, LineOf(node),
                    std::string(what) + " is " + std::to_string(kept.size()) +
                        " characters long, more than " + std::to_string(longest));
    return true;
}

bool StringKey(Reader& reader, const toml::table& table, std::string_view key, std::size_t longest,
               std::string_view& kept) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return Fail(reader, LineOf(table), "`" + std::string(key) + "` is missing");
    return String(reader, *node, "`" + std::string(key) + "`", longest, kept);
}

// A text built in the pool from pieces: "\n" + title + "\n" and the like.
std::string_view Joined(Reader& reader, std::initializer_list<std::string_view> pieces) {
    KitStorage& storage = reader.storage;
    const std::size_t start = storage.textUsed;
    for (const std::string_view piece : pieces)
        for (const char byte : piece)
            if (storage.textUsed < storage.text.size()) storage.text[storage.textUsed++] = byte;
    return {storage.text.data() + start, storage.textUsed - start};
}

const toml::array* Array(Reader& reader, const toml::table& table, std::string_view key,
                         std::size_t fewest, std::size_t most) {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
        Fail(reader, LineOf(table), "`" + std::string(key) + "` is missing");
        return nullptr;
    }
    const toml::array* array = node->as_array();
    if (array == nullptr) {
        Fail(reader, LineOf(*node), "`" + std::string(key) + "` must be an array");
        return nullptr;
    }
    if (array->size() < fewest || array->size() > most) {
        Fail(reader, LineOf(*node),
             "`" + std::string(key) + "` holds " + std::to_string(array->size()) +
                 " entries, not " + std::to_string(fewest) + "-" + std::to_string(most));
        return nullptr;
    }
    return array;
}

// Lines into texts each ending in "\n"; the first gets a blank line before it when asked.
bool Lines(Reader& reader, const toml::array& array, std::span<std::string_view> texts,
           bool blankFirst) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        std::string_view line;
        if (!String(reader, *array.get(i), "a form line", kMaxTextColumns, line)) return false;
        texts[i] = Joined(reader, {blankFirst && i == 0 ? "\n" : "", line, "\n"});
    }
    return true;
}

bool Colour(Reader& reader, const toml::table& menu, std::string_view key, int& foreground,
            int& background) {
    const toml::table* colour = Table(reader, menu, key);
    return colour != nullptr && OnlyKeys(reader, *colour, {"foreground", "background"}) &&
           Integer(reader, *colour, "foreground", 0, kMaxColour, foreground) &&
           Integer(reader, *colour, "background", 0, kMaxBackground, background);
}

bool Field(Reader& reader, const toml::node& node, PageField& field) {
    const toml::table* table = node.as_table();
    if (table == nullptr) return Fail(reader, LineOf(node), "a field must be a table");
    int column = 0, row = 0, length = 0;
    std::string_view label;
    if (!OnlyKeys(reader, *table, {"column", "row", "length", "label"}) ||
        !Integer(reader, *table, "column", 2, pc::kTextColumns - 1, column) ||
        !Integer(reader, *table, "row", 1, kMaxBlockRows, row) ||
        !Integer(reader, *table, "length", 1, static_cast<int>(kMaxFieldLength), length) ||
        !StringKey(reader, *table, "label", kMaxLabelBytes, label))
        return false;
    if (column + length > pc::kTextColumns)
        return Fail(reader, LineOf(node),
                    "the field runs off the screen: column " + std::to_string(column) +
                        " + length " + std::to_string(length) +
                        " passes 80 (its right margin cell must stay on the screen)");
    field = {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
             static_cast<std::int16_t>(length), label};
    return true;
}

// The page's fields into storage slot `index`; their lines kept for the layout checks.
bool Fields(Reader& reader, const toml::table& table, int index, FieldLines& lines) {
    const toml::array* array = Array(reader, table, "fields", 1, kMaxPageFields);
    if (array == nullptr) return false;
    KitStorage& storage = reader.storage;
    auto& fields = storage.fields[static_cast<std::size_t>(index)];
    lines.page = static_cast<int>(table.source().begin.line);
    for (std::size_t i = 0; i < array->size(); ++i) {
        if (!Field(reader, *array->get(i), fields[i])) return false;
        lines.fields[i] = static_cast<int>(array->get(i)->source().begin.line);
    }
    QuestionPage& page = storage.pages[static_cast<std::size_t>(index)];
    page.fields = std::span<const PageField>(fields.data(), array->size());
    page.answers = storage.answers[static_cast<std::size_t>(index)].data();
    return true;
}

bool FirstRow(Reader& reader, const toml::table& table, int slot, KitLines& lines) {
    int row = 0;
    if (!Integer(reader, table, "first_row", 0, kMaxBlockRows - 1, row)) return false;
    reader.storage.firstRows[static_cast<std::size_t>(slot)] = row;
    lines.firstRows[static_cast<std::size_t>(slot)] =
        static_cast<int>(table.get("first_row")->source().begin.line);
    return true;
}

bool Pages(Reader& reader, const toml::table& root, KitLines& lines) {
    KitStorage& storage = reader.storage;
    Kit& kit = storage.kit;
    const toml::table* name = Table(reader, root, "file_name_page");
    int column = 0, row = 0;
    if (name == nullptr || !OnlyKeys(reader, *name, {"first_row", "column", "row"}) ||
        !FirstRow(reader, *name, kFileNameSlot, lines) ||
        !Integer(reader, *name, "column", 2, pc::kTextColumns - kFileNameLength, column) ||
        !Integer(reader, *name, "row", 1, kMaxBlockRows, row))
        return false;
    kit.fileNameColumn = static_cast<std::int16_t>(column);
    kit.fileNameRow = static_cast<std::int16_t>(row);
    lines.fileName = static_cast<int>(name->source().begin.line);
    const toml::table* general = Table(reader, root, "general_page");
    if (general == nullptr || !OnlyKeys(reader, *general, {"first_row", "fields"}) ||
        !FirstRow(reader, *general, kBaseSlot, lines) ||
        !Fields(reader, *general, 0, lines.pages[0]))
        return false;
    const toml::table* help = Table(reader, root, "help_row");
    const toml::table* final = help == nullptr ? nullptr : Table(reader, root, "final_page");
    return final != nullptr && OnlyKeys(reader, *help, {"first_row"}) &&
           FirstRow(reader, *help, kHelpRowSlot, lines) &&
           OnlyKeys(reader, *final, {"first_row"}) && FirstRow(reader, *final, kFinalSlot, lines);
}

bool Menu(Reader& reader, const toml::table& root, KitLines& lines) {
    Kit& kit = reader.storage.kit;
    MenuLook& look = kit.menu;
    const toml::table* menu = Table(reader, root, "menu");
    int column = 0, row = 0;
    if (menu == nullptr ||
        !OnlyKeys(reader, *menu,
                  {"first_row", "column", "row", "item_colour", "bar_colour", "leave"}) ||
        !FirstRow(reader, *menu, kMenuSlot, lines) ||
        !Integer(reader, *menu, "column", 1, pc::kTextColumns, column) ||
        !Integer(reader, *menu, "row", 1, kMaxBlockRows, row) ||
        !Colour(reader, *menu, "item_colour", look.itemForeground, look.itemBackground) ||
        !Colour(reader, *menu, "bar_colour", look.barForeground, look.barBackground))
        return false;
    look.column = static_cast<std::int16_t>(column);
    look.firstRow = static_cast<std::int16_t>(row);
    lines.menu = static_cast<int>(menu->source().begin.line);
    return StringKey(reader, *menu, "leave", kMaxTextColumns,
                     reader.storage.menuItems[kMaxMenuItems - 1]);
}

bool Texts(Reader& reader, const toml::table& root) {
    KitStorage& storage = reader.storage;
    Kit& kit = storage.kit;
    const toml::table* form = Table(reader, root, "form");
    if (form == nullptr || !OnlyKeys(reader, *form, {"header", "end"})) return false;
    const toml::array* header = Array(reader, *form, "header", 1, kMaxHeaderLines);
    if (header == nullptr || !Lines(reader, *header, storage.headerTexts, false)) return false;
    const toml::array* end = Array(reader, *form, "end", 1, kMaxEndLines);
    if (end == nullptr || !Lines(reader, *end, storage.endTexts, true)) return false;
    if (storage.endTexts[0].size() <= 2)
        return Fail(reader, LineOf(*end), "the end's first line is its title and cannot be empty");
    const toml::table* banner = Table(reader, root, "banner");
    if (banner == nullptr || !OnlyKeys(reader, *banner, {"lines"})) return false;
    const toml::array* bannerLines = Array(reader, *banner, "lines", 1, kMaxBannerLines);
    if (bannerLines == nullptr) return false;
    for (std::size_t i = 0; i < bannerLines->size(); ++i)
        if (!String(reader, *bannerLines->get(i), "a banner line", kMaxTextColumns,
                    storage.bannerLines[i]))
            return false;
    kit.headerTexts = std::span<const std::string_view>(storage.headerTexts.data(), header->size());
    kit.endTexts = std::span<const std::string_view>(storage.endTexts.data(), end->size());
    kit.bannerLines =
        std::span<const std::string_view>(storage.bannerLines.data(), bannerLines->size());
    return true;
}

bool Section(Reader& reader, const toml::node& node, int index, KitLines& lines) {
    const toml::table* table = node.as_table();
    if (table == nullptr) return Fail(reader, LineOf(node), "a section must be a table");
    KitStorage& storage = reader.storage;
    const auto at = static_cast<std::size_t>(index);
    std::string_view title;
    if (!OnlyKeys(reader, *table, {"menu_item", "title", "first_row", "fields"}) ||
        !StringKey(reader, *table, "menu_item", kMaxTextColumns, storage.menuItems[at]) ||
        !StringKey(reader, *table, "title", kMaxTextColumns, title) ||
        !FirstRow(reader, *table, kFirstSectionSlot + index, lines) ||
        !Fields(reader, *table, index + 1, lines.pages[at + 1]))
        return false;
    if (title.empty()) return Fail(reader, LineOf(*table), "a section's title cannot be empty");
    QuestionPage& page = storage.pages[at + 1];
    page.headerText = Joined(reader, {"\n", title, "\n"});
    page.doneFlag = &storage.done[at];
    storage.sections[at] = &page;
    return true;
}

bool Sections(Reader& reader, const toml::table& root, KitLines& lines) {
    const toml::array* sections = Array(reader, root, "section", 1, kMaxSections);
    if (sections == nullptr) return false;
    reader.storage.sectionCount = static_cast<int>(sections->size());
    for (std::size_t i = 0; i < sections->size(); ++i)
        if (!Section(reader, *sections->get(i), static_cast<int>(i), lines)) return false;
    return true;
}

bool MoveAwkwardCharacters(std::string_view text, std::string& moved, int& line) {
    moved.clear();
    line = 1;
    while (!text.empty()) {
        const pc::Utf8Character character = pc::DecodeUtf8(text);
        if (text[0] == '\n') ++line;
        if (character.size == 0) { // malformed: left for the parser to refuse
            moved += text[0];
            text.remove_prefix(1);
            continue;
        }
        const char32_t code = character.codePoint;
        if (code >= kFirstMoved + kMovedBy && code <= kLastMoved + kMovedBy) return false;
        if (code >= kFirstMoved && code <= kLastMoved) {
            moved += pc::EncodeUtf8(code + kMovedBy).View();
        } else {
            moved += text.substr(0, character.size);
        }
        text.remove_prefix(character.size);
    }
    return true;
}

bool ParseToml(Reader& reader, std::span<const std::uint8_t> bytes, KitLines& lines) {
    static std::string text;
    int line = 0;
    if (!MoveAwkwardCharacters({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, text,
                               line))
        return Fail(reader, "line " + std::to_string(line),
                    "a private-use character (U+F00A1-U+FFEFE); a kit's texts are code page "
                    "437 glyphs");
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        return Fail(reader, "line " + std::to_string(error.source().begin.line),
                    std::string(error.description()));
    }
    const toml::table& root = parsed.table();
    return OnlyKeys(reader, root,
                    {"file_name_page", "general_page", "help_row", "final_page", "menu", "form",
                     "banner", "section"}) &&
           Pages(reader, root, lines) && Menu(reader, root, lines) && Texts(reader, root) &&
           Sections(reader, root, lines);
}

} // namespace

std::string KitProblemText(std::string_view folder, const KitProblem& problem) {
    std::string text(folder);
    if (!problem.file.empty()) text += "/" + problem.file;
    if (!problem.place.empty()) text += ": " + problem.place;
    return text + ": " + problem.what;
}

bool ReadKit(const KitInput& input, KitStorage& storage, KitProblem& problem) {
    storage = {};
    if (!input.tomlPresent) {
        problem = {std::string(kKitTomlName), "", "missing: a kit is defined by its kit.toml"};
        return false;
    }
    Reader reader{storage, problem};
    KitLines lines;
    return ParseToml(reader, input.toml, lines) && ReadKitScreens(input, storage, problem) &&
           CheckKitLayout(storage, lines, problem);
}

} // namespace appgen
