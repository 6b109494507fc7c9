// The second half of ReadKit (kit_reader.cpp): the screens a kit.toml asks for, and the
// layout rules that need both the tables and the screens' rows. KitLines carries the lines of
// kit.toml that each rule points to when it refuses.
#pragma once

#include <array>

#include "kit_reader.h"

namespace appgen {

struct FieldLines {
    std::array<int, kMaxPageFields> fields{};
    int page = 0;
};

struct KitLines {
    std::array<FieldLines, kFormSectionCount> pages{};
    std::array<int, kScreenSlotCount> firstRows{};
    int fileName = 0;
    int menu = 0;
};

bool ReadKitScreens(const KitInput& input, KitStorage& storage, KitProblem& problem);
bool CheckKitLayout(KitStorage& storage, const KitLines& lines, KitProblem& problem);

} // namespace appgen
