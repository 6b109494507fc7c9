// appgen --export-kit: a kit written out as a folder a person edits. kit.toml holds the tables
// as text (CP437 bytes as their UTF-8 glyphs), every screen goes into NAME.bin with a SAUCE
// record. The files are made under the folder's descriptor, each taking its name only when it
// is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit_reader.h"
#include "platform/kit/cp437.h"
#include "platform/new_file.h"

namespace appgen {

namespace {

inline constexpr mode_t kFolderMode = 0777;

std::string Quoted(std::string_view cp437) {
    std::string text = "\"";
    for (const char byte : cp437) {
        if (byte == '"' || byte == '\\') text += '\\';
        text += pc::kCp437Utf8[static_cast<std::uint8_t>(byte)].View();
    }
    return text + "\"";
}

// The lines of texts that each end in "\n", without the line ends.
void AddLines(std::string& toml, std::string_view joined) {
    while (!joined.empty()) {
        const std::size_t end = joined.find('\n');
        toml += "  " + Quoted(joined.substr(0, end)) + ",\n";
        joined.remove_prefix(end + 1);
    }
}

void AddFields(std::string& toml, const QuestionPage& page) {
    toml += "fields = [\n";
    for (const PageField& field : page.fields)
        toml += "  { column = " + std::to_string(field.column) +
                ", row = " + std::to_string(field.row) +
                ", length = " + std::to_string(field.length) + ", label = " + Quoted(field.label) +
                " },\n";
    toml += "]\n";
}

std::string Joined(std::span<const std::string_view> texts) {
    std::string joined;
    for (const std::string_view text : texts) joined += text;
    return joined;
}

void AddPages(std::string& toml, const Kit& kit) {
    toml += "\n[file_name_page]\nfirst_row = " + std::to_string(kit.fileNameScreen.firstRow) +
            "\ncolumn = " + std::to_string(kit.fileNameColumn) +
            "\nrow = " + std::to_string(kit.fileNameRow) + "\n";
    toml += "\n[general_page]\nfirst_row = " + std::to_string(kit.generalPage->firstRow) + "\n";
    AddFields(toml, *kit.generalPage);
    toml += "\n[help_row]\nfirst_row = " + std::to_string(kit.helpRow.firstRow) + "\n";
    toml += "\n[final_page]\nfirst_row = " + std::to_string(kit.finalScreen.firstRow) + "\n";
}

void AddMenu(std::string& toml, const Kit& kit) {
    const MenuLook& look = kit.menu;
    toml += "\n[menu]\nfirst_row = " + std::to_string(kit.menuScreen.firstRow) +
            "\ncolumn = " + std::to_string(look.column) +
            "\nrow = " + std::to_string(look.firstRow) +
            "\nitem_colour = { foreground = " + std::to_string(look.itemForeground) +
            ", background = " + std::to_string(look.itemBackground) +
            " }\nbar_colour = { foreground = " + std::to_string(look.barForeground) +
            ", background = " + std::to_string(look.barBackground) +
            " }\nleave = " + Quoted(kit.menuItems.back()) + "\n";
}

void AddTexts(std::string& toml, const Kit& kit) {
    toml += "\n[form]\nheader = [\n";
    AddLines(toml, Joined(kit.headerTexts));
    toml += "]\nend = [\n";
    AddLines(toml, Joined(kit.endTexts).substr(1)); // the blank line before the end is the flow's
    toml += "]\n\n[banner]\nlines = [\n";
    for (const std::string_view line : kit.bannerLines) toml += "  " + Quoted(line) + ",\n";
    toml += "]\n";
}

void AddSections(std::string& toml, const Kit& kit) {
    for (std::size_t i = 0; i < kit.sections.size(); ++i) {
        const QuestionPage& page = *kit.sections[i];
        const std::string_view title = page.headerText.substr(1, page.headerText.size() - 2);
        toml += "\n[[section]]\nmenu_item = " + Quoted(kit.menuItems[i]) +
                "\ntitle = " + Quoted(title) + "\nfirst_row = " + std::to_string(page.firstRow) +
                "\n";
        AddFields(toml, page);
    }
}

// The file whole under the folder, as every new file of the programs is written (new_file.h):
// it takes its name only when it is complete. Returns 0 or the errno.
int WriteAll(int folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    pc::NewFile file;
    int error = pc::CreateNewFile(folder, name.c_str(), file);
    if (error == 0) error = pc::WriteAllBytes(file.descriptor, bytes.data(), bytes.size());
    if (error != 0) {
        pc::DiscardNewFile(file, folder);
        return error;
    }
    return pc::CommitNewFile(file, folder, name.c_str());
}

const pc::ScreenBlock* SlotBlock(const Kit& kit, int slot) {
    switch (slot) {
    case kBaseSlot:
        return kit.generalPage->block;
    case kFileNameSlot:
        return kit.fileNameScreen.block;
    case kMenuSlot:
        return kit.menuScreen.block;
    case kHelpRowSlot:
        return kit.helpRow.block;
    case kFinalSlot:
        return kit.finalScreen.block;
    default:
        break;
    }
    const auto section = static_cast<std::size_t>(slot - kFirstSectionSlot);
    return section < kit.sections.size() ? kit.sections[section]->block : nullptr;
}

} // namespace

std::string KitToml(const Kit& kit) {
    std::string toml =
        "# A questionnaire kit of appgen (appgen --kit FOLDER). Columns and rows of fields are\n"
        "# 1-based screen positions of a field's first answer cell; first_row is the 0-based\n"
        "# screen row a screen's first row goes on. Texts are code page 437 glyphs. The screens\n"
        "# lie beside this file: base, file_name, menu, edit_help_row, final_info and section1\n"
        "# to section9, each as NAME.bin or NAME.ans. See appgen(6) and docs/kits.md.\n";
    AddPages(toml, kit);
    AddMenu(toml, kit);
    AddTexts(toml, kit);
    AddSections(toml, kit);
    return toml;
}

std::string ExportKit(const Kit& kit, const char* folder) {
    if (mkdir(folder, kFolderMode) != 0 && errno != EEXIST)
        return std::string(folder) + ": " + std::strerror(errno);
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::string(folder) + ": " + std::strerror(errno);
    std::string error;
    const std::string toml = KitToml(kit);
    int written = WriteAll(fd, std::string(kKitTomlName),
                           {reinterpret_cast<const std::uint8_t*>(toml.data()), toml.size()});
    if (written != 0)
        error =
            std::string(folder) + "/" + std::string(kKitTomlName) + ": " + std::strerror(written);
    for (int slot = 0; slot < kScreenSlotCount && error.empty(); ++slot) {
        const pc::ScreenBlock* block = SlotBlock(kit, slot);
        if (block == nullptr) continue;
        const std::string name = std::string(kScreenNames[static_cast<std::size_t>(slot)]);
        written =
            WriteAll(fd, name + std::string(kBinSuffix), WriteBinScreen(*block, "appgen " + name));
        if (written != 0)
            error = std::string(folder) + "/" + name + ".bin: " + std::strerror(written);
    }
    close(fd);
    return error;
}

} // namespace appgen
