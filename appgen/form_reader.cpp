// The form reader: a walk over the form's lines in the writer's order (header texts, the
// general page's answer lines, then blank line and header line plus answer lines per section,
// then the end texts), each line compared with its text or its label and answer width.
#include "form_reader.h"

#include "form_file.h"
#include "kit.h"
#include "platform/kit/cp437.h"
#include "platform/kit/utf8.h"

namespace appgen {

namespace {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kHorizontalLine = '\xC4'; // CP437
inline constexpr std::uint8_t kUntouchedCell = 0;
inline constexpr std::uint8_t kBlank = 0x20;
inline constexpr unsigned char kFirstPrintable = 0x20;
inline constexpr unsigned char kDelete = 0x7F;
inline constexpr std::string_view kHexDigits = "0123456789abcdef";
inline constexpr std::string_view kReplacement = "\\ufffd";

enum class LineEnd { CrLf, LfAlone, CrAlone, EndOfFile };

struct Line {
    std::string_view content;
    LineEnd end = LineEnd::EndOfFile;
    std::size_t next = 0; // offset past the line end
};

Line LineAt(std::string_view bytes, std::size_t at) {
    std::size_t stop = at;
    while (stop < bytes.size() && bytes[stop] != kCarriageReturn && bytes[stop] != kLineFeed)
        ++stop;
    Line line{bytes.substr(at, stop - at), LineEnd::EndOfFile, stop};
    if (stop == bytes.size()) return line;
    if (bytes[stop] == kLineFeed) {
        line.end = LineEnd::LfAlone;
        line.next = stop + 1;
    } else if (stop + 1 < bytes.size() && bytes[stop + 1] == kLineFeed) {
        line.end = LineEnd::CrLf;
        line.next = stop + 2;
    } else {
        line.end = LineEnd::CrAlone;
        line.next = stop + 1;
    }
    return line;
}

struct Reading {
    std::string_view bytes;
    std::size_t at = 0;
    int line = 0; // lines taken so far
    FormLayout layout;
};

bool Fail(Reading& reading, std::string_view why) {
    reading.layout.failedLine = reading.line;
    reading.layout.why = why;
    return false;
}

// Takes the next line; false (and the reason) when the file ends or the content is wrong.
bool TakeLine(Reading& reading, Line& line) {
    ++reading.line;
    line = LineAt(reading.bytes, reading.at);
    if (line.end == LineEnd::EndOfFile)
        return Fail(reading, line.content.empty() ? "the file ends before the form does"
                                                  : "the file ends inside the line");
    return true;
}

bool TakeLineEnd(Reading& reading, const Line& line) {
    if (line.end == LineEnd::LfAlone) return Fail(reading, "LF alone where the form has CR LF");
    if (line.end == LineEnd::CrAlone) return Fail(reading, "CR alone where the form has CR LF");
    reading.at = line.next;
    return true;
}

// text: lines each ending in "\n", as form_file.h holds them.
bool TakeText(Reading& reading, std::string_view text, std::string_view why) {
    while (!text.empty()) {
        const std::size_t end = text.find(kLineFeed);
        Line line;
        if (!TakeLine(reading, line)) return false;
        if (line.content != text.substr(0, end)) return Fail(reading, why);
        if (!TakeLineEnd(reading, line)) return false;
        text.remove_prefix(end + 1);
    }
    return true;
}

bool TakeAnswerLines(Reading& reading, const QuestionPage& page) {
    FormSection& section =
        reading.layout.sections[static_cast<std::size_t>(reading.layout.sectionCount++)];
    section = {&page, reading.at};
    for (const PageField& field : page.fields) {
        if (field.label.empty()) continue;
        Line line;
        if (!TakeLine(reading, line)) return false;
        if (!line.content.starts_with(field.label))
            return Fail(reading, "not the answer line this label starts");
        if (line.content.size() != field.label.size() + static_cast<std::size_t>(field.length))
            return Fail(reading, "the answer is not as wide as its field");
        if (!TakeLineEnd(reading, line)) return false;
    }
    return true;
}

// A section's or the end's title line: its header text without the blank line before it.
constexpr std::string_view TitleLine(std::string_view headerText) {
    return headerText.substr(1, headerText.size() - 2);
}

constexpr bool IsBlankLineThenTitle(std::string_view headerText) {
    return headerText.size() > 2 && headerText.front() == kLineFeed &&
           headerText.back() == kLineFeed &&
           TitleLine(headerText).find(kLineFeed) == std::string_view::npos;
}

static_assert(IsBlankLineThenTitle(kEndTexts[0]) && IsBlankLineThenTitle(kAnsiHeader) &&
                  IsBlankLineThenTitle(kVgaHeader) && IsBlankLineThenTitle(kMusicianHeader) &&
                  IsBlankLineThenTitle(kCoderHeader) && IsBlankLineThenTitle(kCourierHeader) &&
                  IsBlankLineThenTitle(kDistSiteHeader),
              "the reader tells sections and the end apart by the line after a blank one");

// The last line of the form's header: the general page's title.
std::string_view GeneralTitle() {
    std::string_view header = ActiveKit().headerTexts.back();
    header.remove_suffix(1); // its "\n"
    const std::size_t lineStart = header.rfind(kLineFeed);
    return lineStart == std::string_view::npos ? header : header.substr(lineStart + 1);
}

bool SectionTaken(const FormLayout& layout, const QuestionPage* page) {
    for (int i = 0; i < layout.sectionCount; ++i)
        if (layout.sections[static_cast<std::size_t>(i)].page == page) return true;
    return false;
}

// After a block: a blank line, then the end's title or a section's header line.
bool TakeSectionOrEnd(Reading& reading, bool& ended) {
    if (!TakeText(reading, "\n", "not the blank line before a section or the end")) return false;
    Line title;
    if (!TakeLine(reading, title)) return false;
    const std::span<const std::string_view> endTexts = ActiveKit().endTexts;
    if (title.content == TitleLine(endTexts[0])) {
        if (!TakeLineEnd(reading, title)) return false;
        ended = true;
        for (const std::string_view text : endTexts.subspan(1))
            if (!TakeText(reading, text, "not the form's end line")) return false;
        return true;
    }
    for (const QuestionPage* page : ActiveKit().sections) {
        if (title.content != TitleLine(page->headerText)) continue;
        if (SectionTaken(reading.layout, page)) return Fail(reading, "a section given twice");
        return TakeLineEnd(reading, title) && TakeAnswerLines(reading, *page);
    }
    return Fail(reading, "not a section's header line nor the end line");
}

bool TakeForm(Reading& reading) {
    const Kit& kit = ActiveKit();
    for (const std::string_view text : kit.headerTexts)
        if (!TakeText(reading, text, "not the form's header")) return false;
    if (!TakeAnswerLines(reading, *kit.generalPage)) return false;
    bool ended = false;
    while (!ended)
        if (!TakeSectionOrEnd(reading, ended)) return false;
    if (reading.at == reading.bytes.size()) return true;
    ++reading.line;
    return Fail(reading, "bytes after the form's end line");
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Put(FormSink sink, std::string_view bytes) {
    sink.write(sink.context, bytes);
}

// Longest line: a label and an answer as long as a kit allows, each cell up to 3 bytes of
// UTF-8.
inline constexpr std::size_t kLineTextBytes = 3 * (kMaxLabelBytes + kMaxFieldLength);

struct LineText {
    std::array<char, kLineTextBytes> bytes{};
    std::size_t size = 0;
    std::string_view View() const { return {bytes.data(), size}; }
};

// The glyphs of a line's cells, untouched cells as blanks, trailing blanks dropped.
LineText GlyphsOf(std::string_view cells) {
    LineText text;
    std::size_t kept = 0;
    for (const char cell : cells) {
        const auto byte = static_cast<std::uint8_t>(cell);
        const pc::Utf8Glyph& glyph = pc::kCp437Utf8[byte];
        if (text.size + glyph.size > text.bytes.size()) break;
        for (std::uint8_t i = 0; i < glyph.size; ++i) text.bytes[text.size++] = glyph.bytes[i];
        if (byte != kUntouchedCell && byte != kBlank) kept = text.size;
    }
    text.size = kept;
    return text;
}

bool IsFrame(char byte) {
    return byte == kHorizontalLine || byte == '-' || byte == ' ';
}

// "\xC4 Ansi Application \xC4\xC4\xC4\xC4-" -> "Ansi Application"
std::string_view TitleOf(std::string_view line) {
    while (!line.empty() && IsFrame(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsFrame(line.back())) line.remove_suffix(1);
    return line;
}

std::string_view Trimmed(std::string_view label) {
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    return label;
}

// A JSON string: quote and backslash escaped, control bytes as \u00XX, malformed UTF-8 as
// U+FFFD.
void PutJsonString(FormSink sink, std::string_view text) {
    Put(sink, "\"");
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte == '"' || byte == '\\') {
            const char escaped[2] = {'\\', text[0]};
            Put(sink, {escaped, 2});
            text.remove_prefix(1);
        } else if (byte < kFirstPrintable || byte == kDelete) {
            const char escaped[6] = {
                '\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            Put(sink, {escaped, 6});
            text.remove_prefix(1);
        } else {
            const std::size_t size = pc::DecodeUtf8(text).size;
            Put(sink, size == 0 ? kReplacement : text.substr(0, size));
            text.remove_prefix(size == 0 ? 1 : size);
        }
    }
    Put(sink, "\"");
}

void PutSection(FormSink sink, std::string_view form, const FormSection& section,
                std::string_view headerLine) {
    Put(sink, "{\"title\":");
    PutJsonString(sink, GlyphsOf(TitleOf(headerLine)).View());
    Put(sink, ",\"answers\":[");
    std::size_t at = section.firstAnswerLine;
    bool first = true;
    for (const PageField& field : section.page->fields) {
        if (field.label.empty()) continue;
        const Line line = LineAt(form, at);
        at = line.next;
        Put(sink, first ? "{\"label\":" : ",{\"label\":");
        first = false;
        PutJsonString(sink, GlyphsOf(Trimmed(line.content.substr(0, field.label.size()))).View());
        Put(sink, ",\"answer\":");
        PutJsonString(sink, GlyphsOf(line.content.substr(field.label.size())).View());
        Put(sink, "}");
    }
    Put(sink, "]}");
}

} // namespace

FormLayout CheckForm(std::span<const std::uint8_t> bytes) {
    Reading reading{AsText(bytes), 0, 0, {}};
    if (bytes.empty()) {
        reading.line = 1;
        Fail(reading, "an empty file");
    } else {
        TakeForm(reading);
    }
    return reading.layout;
}

void WriteFormText(std::span<const std::uint8_t> form, FormSink sink) {
    const std::string_view bytes = AsText(form);
    for (std::size_t at = 0; at < bytes.size();) {
        const Line line = LineAt(bytes, at);
        Put(sink, GlyphsOf(line.content).View());
        Put(sink, "\n");
        at = line.next;
    }
}

void WriteFormJson(std::span<const std::uint8_t> form, const FormLayout& layout,
                   std::string_view fileName, FormSink sink) {
    Put(sink, "{\"file\":");
    PutJsonString(sink, fileName);
    Put(sink, ",\"sections\":[");
    for (int i = 0; i < layout.sectionCount; ++i) {
        const FormSection& section = layout.sections[static_cast<std::size_t>(i)];
        std::string_view header = GeneralTitle();
        if (section.page != ActiveKit().generalPage) header = TitleLine(section.page->headerText);
        if (i > 0) Put(sink, ",");
        PutSection(sink, AsText(form), section, header);
    }
    Put(sink, "]}\n");
}

} // namespace appgen
