// The screens of a kit and the rules between its tables and its screens; at the end the Kit
// record is pointed into the storage. Every refusal names kit.toml's line that sets the value
// at fault, or the screen file and its byte.
#include "kit_layout.h"

#include <algorithm>

namespace appgen {

namespace {

bool Fail(KitProblem& problem, int line, std::string what) {
    problem = {std::string(kKitTomlName), "line " + std::to_string(line), std::move(what)};
    return false;
}

std::string NameOf(int slot, std::string_view suffix) {
    return std::string(kScreenNames[static_cast<std::size_t>(slot)]) + std::string(suffix);
}

bool ReadScreen(const KitInput& input, KitStorage& storage, int slot, KitProblem& problem) {
    const auto at = static_cast<std::size_t>(slot);
    const bool bin = input.binPresent[at];
    FileProblem fileProblem;
    BlockCells& cells = storage.screens[at];
    const bool read = bin ? ReadBinScreen(input.bin[at], cells, fileProblem)
                          : ReadAnsScreen(input.ans[at], cells, fileProblem);
    if (!read) {
        problem = {NameOf(slot, bin ? kBinSuffix : kAnsSuffix), fileProblem.place,
                   fileProblem.what};
        return false;
    }
    storage.blocks[at] = {cells.cells.data(), cells.rowCount};
    return true;
}

// 1-based screen rows of a block's first and last row.
struct RowRange {
    int first = 0;
    int last = 0;
};

RowRange RowsOf(const KitStorage& storage, int slot) {
    const auto at = static_cast<std::size_t>(slot);
    return {storage.firstRows[at] + 1, storage.firstRows[at] + storage.blocks[at].rowCount};
}

std::string RangeText(RowRange range) {
    return "rows " + std::to_string(range.first) + "-" + std::to_string(range.last);
}

bool CheckBlockRows(const KitStorage& storage, const KitLines& lines, int slot,
                    KitProblem& problem) {
    const RowRange rows = RowsOf(storage, slot);
    if (rows.last <= kMaxBlockRows) return true;
    return Fail(problem, lines.firstRows[static_cast<std::size_t>(slot)],
                NameOf(slot, "") + " has " +
                    std::to_string(storage.blocks[static_cast<std::size_t>(slot)].rowCount) +
                    " rows and from first_row " +
                    std::to_string(storage.firstRows[static_cast<std::size_t>(slot)]) +
                    " reaches 0-based row " + std::to_string(rows.last - 1) +
                    "; blocks end at row 21 (rows 22-24 are the program's)");
}

bool Overlap(const PageField& a, const PageField& b) {
    return a.row == b.row && a.column - 1 <= b.column + b.length &&
           b.column - 1 <= a.column + a.length;
}

bool CheckFields(const QuestionPage& page, RowRange rows, const FieldLines& lines,
                 KitProblem& problem) {
    std::size_t labelWidth = 0;
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        const PageField& field = page.fields[i];
        if (field.row < rows.first || field.row > rows.last)
            return Fail(problem, lines.fields[i],
                        "the field's row " + std::to_string(field.row) +
                            " lies off its page's block (" + RangeText(rows) + ", 1-based)");
        for (std::size_t j = 0; j < i; ++j)
            if (Overlap(page.fields[j], field))
                return Fail(problem, lines.fields[i],
                            "the field's strip (margins included) overlaps the field of line " +
                                std::to_string(lines.fields[j]));
        if (field.label.empty()) continue;
        if (labelWidth == 0) labelWidth = field.label.size();
        if (field.label.size() != labelWidth)
            return Fail(problem, lines.fields[i],
                        "the label is " + std::to_string(field.label.size()) +
                            " characters wide, the page's first is " + std::to_string(labelWidth));
    }
    return true;
}

bool CheckMenu(const KitStorage& storage, const KitLines& lines, KitProblem& problem) {
    const Kit& kit = storage.kit;
    const std::size_t width = kit.menuItems.front().size();
    for (const std::string_view item : kit.menuItems)
        if (item.size() != width || item.empty())
            return Fail(problem, lines.menu,
                        "the menu's items (the sections' menu_item and leave) must be of one "
                        "width, not empty");
    if (kit.menu.column + static_cast<int>(width) - 1 > pc::kTextColumns)
        return Fail(problem, lines.menu, "the menu's items run past column 80");
    const int lastRow = kit.menu.firstRow + static_cast<int>(kit.menuItems.size()) - 1;
    if (lastRow > kMaxBlockRows)
        return Fail(problem, lines.menu,
                    "the menu's last item falls on row " + std::to_string(lastRow) +
                        "; rows 23-25 are the program's");
    return true;
}

bool CheckTitles(const KitStorage& storage, const KitLines& lines, KitProblem& problem) {
    const Kit& kit = storage.kit;
    for (std::size_t i = 0; i < kit.sections.size(); ++i) {
        const std::string_view title = kit.sections[i]->headerText;
        bool clash = title == kit.endTexts[0];
        for (std::size_t j = 0; j < i; ++j) clash = clash || title == kit.sections[j]->headerText;
        if (clash)
            return Fail(problem, lines.pages[i + 1].page,
                        "the section's title is another section's or the end's first line; the "
                        "form reader tells them apart by it");
    }
    return true;
}

bool CheckFormSize(const KitStorage& storage, const KitLines& lines, KitProblem& problem) {
    const std::size_t total = LargestFormBytes(storage.kit);
    if (total <= static_cast<std::size_t>(pc::kFileBufferBytes)) return true;
    return Fail(problem, lines.pages[0].page,
                "a form with every section is " + std::to_string(total) +
                    " bytes, more than the 4096 a form may hold");
}

void PointKit(KitStorage& storage) {
    Kit& kit = storage.kit;
    const auto screen = [&storage](int slot) {
        const auto at = static_cast<std::size_t>(slot);
        return KitScreen{&storage.blocks[at], storage.firstRows[at]};
    };
    kit.fileNameScreen = screen(kFileNameSlot);
    kit.helpRow = screen(kHelpRowSlot);
    kit.menuScreen = screen(kMenuSlot);
    kit.finalScreen = screen(kFinalSlot);
    const auto count = static_cast<std::size_t>(storage.sectionCount);
    for (std::size_t page = 0; page <= count; ++page) {
        const int slot = page == 0 ? kBaseSlot : kFirstSectionSlot + static_cast<int>(page) - 1;
        storage.pages[page].block = &storage.blocks[static_cast<std::size_t>(slot)];
        storage.pages[page].firstRow = storage.firstRows[static_cast<std::size_t>(slot)];
    }
    kit.generalPage = &storage.pages[0];
    kit.sections = std::span<const QuestionPage* const>(storage.sections.data(), count);
    storage.menuItems[count] = storage.menuItems[kMaxMenuItems - 1];
    kit.menuItems = std::span<const std::string_view>(storage.menuItems.data(), count + 1);
}

} // namespace

bool ReadKitScreens(const KitInput& input, KitStorage& storage, KitProblem& problem) {
    const int needed = kFirstSectionSlot + storage.sectionCount;
    for (int slot = 0; slot < kScreenSlotCount; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        const bool bin = input.binPresent[at], ans = input.ansPresent[at];
        const std::string name = NameOf(slot, bin ? kBinSuffix : kAnsSuffix);
        const std::string sections = std::to_string(storage.sectionCount) + " sections";
        if (bin && ans) {
            problem = {NameOf(slot, kBinSuffix), "",
                       "beside " + NameOf(slot, kAnsSuffix) + ": a screen takes one file"};
            return false;
        }
        if (slot >= needed && (bin || ans)) {
            problem = {name, "", "an extra screen: kit.toml gives " + sections};
            return false;
        }
        if (slot < needed && !bin && !ans) {
            problem = {NameOf(slot, kBinSuffix), "",
                       "missing (nor is there " + NameOf(slot, kAnsSuffix) + "); kit.toml gives " +
                           sections};
            return false;
        }
        if (slot < needed && !ReadScreen(input, storage, slot, problem)) return false;
    }
    return true;
}

bool CheckKitLayout(KitStorage& storage, const KitLines& lines, KitProblem& problem) {
    PointKit(storage);
    const int needed = kFirstSectionSlot + storage.sectionCount;
    for (int slot = 0; slot < needed; ++slot)
        if (!CheckBlockRows(storage, lines, slot, problem)) return false;
    const Kit& kit = storage.kit;
    if (!CheckFields(*kit.generalPage, RowsOf(storage, kBaseSlot), lines.pages[0], problem))
        return false;
    for (std::size_t i = 0; i < kit.sections.size(); ++i)
        if (!CheckFields(*kit.sections[i], RowsOf(storage, kFirstSectionSlot + static_cast<int>(i)),
                         lines.pages[i + 1], problem))
            return false;
    const RowRange nameRows = RowsOf(storage, kFileNameSlot);
    if (kit.fileNameRow < nameRows.first || kit.fileNameRow > nameRows.last)
        return Fail(problem, lines.fileName,
                    "the file name's row lies off the file_name screen (" + RangeText(nameRows) +
                        ", 1-based)");
    return CheckMenu(storage, lines, problem) && CheckTitles(storage, lines, problem) &&
           CheckFormSize(storage, lines, problem);
}

} // namespace appgen
