// Reading a questionnaire kit: a folder's kit.toml and its stored screens, checked against the
// limits below and copied into fixed storage that a Kit (kit.h) then points into. All of it
// happens before the run starts; the run itself allocates nothing.
//
// Flow: the folder (kit_folder.cpp) -> KitInput (the files of the fixed list, read whole) ->
// ReadKit: the TOML text, then the screens it needs, then the layout rules -> KitStorage,
// whose kit is handed to UseKit. A refusal names the file, the line or byte and the fault.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "form_reader.h"
#include "kit.h"
#include "kit_screens.h"

namespace appgen {

inline constexpr std::string_view kKitTomlName = "kit.toml";
inline constexpr std::size_t kMaxKitFileBytes = std::size_t{1} << 20;
inline constexpr int kMaxPageFields = 40;
inline constexpr int kMaxHeaderLines = 12;
inline constexpr int kMaxEndLines = 4;
inline constexpr int kMaxBannerLines = 4;
inline constexpr int kMaxTextColumns = 79; // a form, banner or menu line never wraps
inline constexpr std::size_t kTextPoolBytes = 16384;
// Fields' strips never overlap, so a page's answers fit in its block's cells.
inline constexpr std::size_t kMaxPageAnswerCells =
    static_cast<std::size_t>(kMaxBlockRows) * pc::kTextColumns;

// The stored screens of a kit, one file each: NAME.bin or NAME.ans.
enum ScreenSlot {
    kBaseSlot,
    kFileNameSlot,
    kMenuSlot,
    kHelpRowSlot,
    kFinalSlot,
    kFirstSectionSlot
};
inline constexpr int kScreenSlotCount = kFirstSectionSlot + kMaxSections;
inline constexpr std::array<std::string_view, kScreenSlotCount> kScreenNames = {
    "base",     "file_name", "menu",     "edit_help_row", "final_info", "section1", "section2",
    "section3", "section4",  "section5", "section6",      "section7",   "section8", "section9",
};
inline constexpr std::string_view kBinSuffix = ".bin";
inline constexpr std::string_view kAnsSuffix = ".ans";

struct KitInput {
    bool tomlPresent = false;
    std::span<const std::uint8_t> toml;
    std::array<bool, kScreenSlotCount> binPresent{};
    std::array<std::span<const std::uint8_t>, kScreenSlotCount> bin{};
    std::array<bool, kScreenSlotCount> ansPresent{};
    std::array<std::span<const std::uint8_t>, kScreenSlotCount> ans{};
};

struct KitProblem {
    std::string file;  // "kit.toml", "menu.bin"; "" for the folder itself
    std::string place; // "line 12", "byte 4000", "row 3, column 17 (byte 600)"; may be ""
    std::string what;
};

// "FOLDER/FILE: PLACE: WHAT"
std::string KitProblemText(std::string_view folder, const KitProblem& problem);

struct KitStorage {
    std::array<BlockCells, kScreenSlotCount> screens{};
    std::array<pc::ScreenBlock, kScreenSlotCount> blocks{};
    std::array<int, kScreenSlotCount> firstRows{};
    std::array<std::array<PageField, kMaxPageFields>, kFormSectionCount> fields{};
    std::array<std::array<std::uint8_t, kMaxPageAnswerCells>, kFormSectionCount> answers{};
    std::array<std::int16_t, kMaxSections> done{};
    std::array<QuestionPage, kFormSectionCount> pages{}; // the general page, then the sections
    std::array<const QuestionPage*, kMaxSections> sections{};
    std::array<std::string_view, kMaxMenuItems> menuItems{};
    std::array<std::string_view, kMaxHeaderLines> headerTexts{};
    std::array<std::string_view, kMaxEndLines> endTexts{};
    std::array<std::string_view, kMaxBannerLines> bannerLines{};
    std::array<char, kTextPoolBytes> text{};
    std::size_t textUsed = 0;
    int sectionCount = 0;
    Kit kit;
};

bool ReadKit(const KitInput& input, KitStorage& storage, KitProblem& problem);

// Opens the folder once and its files of the fixed list by name under it (no link followed,
// regular files of at most kMaxKitFileBytes), then ReadKit.
bool LoadKitFolder(const char* folder, KitStorage& storage, KitProblem& problem);

// The kit's TOML text, as ReadKit reads it back.
std::string KitToml(const Kit& kit);

// Writes kit.toml and one .bin per screen into folder (made if missing); "" or the reason.
std::string ExportKit(const Kit& kit, const char* folder);

} // namespace appgen
