// The kit reader on any kit.toml. The first byte chooses how many section screens lie beside
// it (its value modulo 10; the other screens are the built-in kit's), the rest is the TOML text.
// The corpus starts well from the exported built-in kit.toml.
//
// Invariants: a refusal names a file and a reason; an accepted kit keeps the limits (1-9
// sections, fields within their blocks and the screen, the largest form within the form
// buffer), and its TOML written out reads back to the same TOML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "appgen/kit.h"
#include "appgen/kit_reader.h"
#include "appgen/kit_screens.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Screens {
    std::array<std::vector<std::uint8_t>, appgen::kScreenSlotCount> bin;
};

const Screens& BuiltInScreens() {
    static const Screens screens = [] {
        Screens made;
        const appgen::Kit& kit = appgen::kBuiltInKit;
        const pc::ScreenBlock* blocks[] = {kit.generalPage->block, kit.fileNameScreen.block,
                                           kit.menuScreen.block, kit.helpRow.block,
                                           kit.finalScreen.block};
        for (int slot = 0; slot < appgen::kScreenSlotCount; ++slot) {
            const pc::ScreenBlock* block =
                slot < appgen::kFirstSectionSlot
                    ? blocks[slot]
                    : kit.sections[static_cast<std::size_t>(slot - appgen::kFirstSectionSlot) %
                                   kit.sections.size()]
                          ->block;
            made.bin[static_cast<std::size_t>(slot)] = appgen::WriteBinScreen(*block, "fuzz");
        }
        return made;
    }();
    return screens;
}

appgen::KitInput InputFor(std::span<const std::uint8_t> toml, int sectionScreens) {
    appgen::KitInput input;
    input.tomlPresent = true;
    input.toml = toml;
    for (int slot = 0; slot < appgen::kFirstSectionSlot + sectionScreens; ++slot) {
        input.binPresent[static_cast<std::size_t>(slot)] = true;
        input.bin[static_cast<std::size_t>(slot)] =
            BuiltInScreens().bin[static_cast<std::size_t>(slot)];
    }
    return input;
}

void CheckLimits(const appgen::Kit& kit) {
    Check(!kit.sections.empty() && kit.sections.size() <= appgen::kMaxSections);
    Check(kit.menuItems.size() == kit.sections.size() + 1);
    Check(appgen::LargestFormBytes(kit) <= static_cast<std::size_t>(pc::kFileBufferBytes));
    for (std::size_t page = 0; page <= kit.sections.size(); ++page) {
        const appgen::QuestionPage& p = page == 0 ? *kit.generalPage : *kit.sections[page - 1];
        Check(p.firstRow + p.block->rowCount <= appgen::kMaxBlockRows);
        for (const appgen::PageField& field : p.fields) {
            Check(field.column >= 2 && field.column + field.length <= pc::kTextColumns);
            Check(field.row > p.firstRow && field.row <= p.firstRow + p.block->rowCount);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static appgen::KitStorage storage, again;
    const int sectionScreens = data[0] % 10;
    appgen::KitProblem problem;
    if (!appgen::ReadKit(InputFor({data + 1, size - 1}, sectionScreens), storage, problem)) {
        Check(!problem.file.empty() && !problem.what.empty());
        return 0;
    }
    CheckLimits(storage.kit);
    const std::string toml = appgen::KitToml(storage.kit);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(toml.data()),
                                              toml.size());
    Check(appgen::ReadKit(InputFor(bytes, sectionScreens), again, problem));
    Check(appgen::KitToml(again.kit) == toml);
    return 0;
}
