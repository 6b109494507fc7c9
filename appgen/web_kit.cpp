// A board's kit for appgen in a web page (the appgen-kit module only). The page fetches the
// files of the kit reader's fixed list (kit.toml, then NAME.bin and NAME.ans of every screen)
// and puts each one's bytes where tavik_kit_file gives room for it, in one fixed pool; then
// tavik_kit_read hands them to ReadKit, as appgen --kit does with a folder's files, and only
// when that takes the kit does the page start the program (callMain).
//
// Files of the list: 0 kit.toml; 1 + 2 * slot NAME.bin; 2 + 2 * slot NAME.ans.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit_reader.h"
#include "platform/kit/command_line.h"

namespace {

constexpr int kFileCount = 1 + 2 * appgen::kScreenSlotCount;
// What one page's kit may hold in all: twice the largest file.
constexpr std::size_t kPoolBytes = 2 * appgen::kMaxKitFileBytes;
constexpr std::size_t kFolderBytes = 1024;

std::array<std::uint8_t, kPoolBytes> pool{};
std::size_t poolUsed = 0;
std::array<char, kFolderBytes> folder{};
appgen::KitInput input;
appgen::KitStorage storage;
appgen::KitProblem problem;
bool refused = false;
std::string problemText;

std::string FileName(int file) {
    if (file == 0) return std::string(appgen::kKitTomlName);
    const auto slot = static_cast<std::size_t>((file - 1) / 2);
    const std::string_view suffix = file % 2 == 1 ? appgen::kBinSuffix : appgen::kAnsSuffix;
    return std::string(appgen::kScreenNames[slot]) + std::string(suffix);
}

void Place(int file, std::span<const std::uint8_t> bytes) {
    if (file == 0) {
        input.tomlPresent = true;
        input.toml = bytes;
        return;
    }
    const auto slot = static_cast<std::size_t>((file - 1) / 2);
    if (file % 2 == 1) {
        input.binPresent[slot] = true;
        input.bin[slot] = bytes;
    } else {
        input.ansPresent[slot] = true;
        input.ans[slot] = bytes;
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int tavik_kit_file_count() {
    return kFileCount;
}

// The name of file `file` of the list; the page fetches FOLDER/NAME.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavik_kit_file_name(int file) {
    static std::string name;
    name = file >= 0 && file < kFileCount ? FileName(file) : std::string();
    return name.c_str();
}

// Where the page writes the kit's folder as given in its address (UTF-8, NUL-ended), which
// a refusal names first.
extern "C" EMSCRIPTEN_KEEPALIVE char* tavik_kit_folder() {
    return folder.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int tavik_kit_folder_capacity() {
    return static_cast<int>(folder.size());
}

// Room for `size` bytes of file `file`, which then counts as present; null when the file is
// larger than a kit's file may be or the pool is full (the refusal is then kept).
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* tavik_kit_file(int file, int size) {
    if (file < 0 || file >= kFileCount || size < 0 || refused) return nullptr;
    const auto bytes = static_cast<std::size_t>(size);
    const std::string name = FileName(file);
    if (bytes > appgen::kMaxKitFileBytes) {
        problem = {name, "byte " + std::to_string(appgen::kMaxKitFileBytes),
                   "the file is " + std::to_string(bytes) +
                       " bytes; a kit's files are at most 1 MiB"};
        refused = true;
        return nullptr;
    }
    if (bytes > pool.size() - poolUsed) {
        problem = {name, "",
                   "the kit's files are more than 2 MiB in all; a page holds at most 2 MiB"};
        refused = true;
        return nullptr;
    }
    std::uint8_t* room = pool.data() + poolUsed;
    poolUsed += bytes;
    Place(file, {room, bytes});
    return room;
}

// 1: the kit is the active one for the run callMain starts; 0: refused (tavik_kit_problem).
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_kit_read() {
    if (!refused) refused = !appgen::ReadKit(input, storage, problem);
    if (refused) {
        folder.back() = '\0';
        problemText = appgen::KitProblemText(pc::cli::Printable(folder.data()), problem);
        return 0;
    }
    appgen::UseKit(storage.kit);
    return 1;
}

// "FOLDER/FILE: PLACE: WHAT", as appgen --kit prints it after "appgen: ".
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavik_kit_problem() {
    return problemText.c_str();
}
