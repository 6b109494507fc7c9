/*
 * Queues a script of keys on a headless host, runs the generator on a fresh machine until it ends
 * its process or asks for a key that is not there, and returns the machine so that its text cells
 * can be read. Both endings arrive as exceptions. Scripts are built by appending, so their parts
 * must follow the order of the pages. The directory descriptor comes from the caller and stays the
 * caller's to close.
 */
#include "appgen_run.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "appgen/form_file.h"
#include "appgen/program_flow.h"
#include "platform/dos_files.h"
#include "platform/headless/headless_host.h"

namespace appgen_test {

// The cast keeps bytes above 127 as codes 128 to 255 where char is signed.
KeyScript& KeyScript::type(std::string_view text) {
    for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
    return *this;
}

KeyScript& KeyScript::enter(int times) {
    for (int i = 0; i < times; ++i) keys.push_back({pc::key::kEnter, pc::scan::kEnter});
    return *this;
}

KeyScript& KeyScript::ext(std::uint8_t scanCode, int times) {
    for (int i = 0; i < times; ++i) keys.push_back({0, scanCode});
    return *this;
}

// Skips the codes in except, which lets a caller leave out Backspace and Enter, the ones that
// would edit or end a field.
KeyScript& KeyScript::lowCodes(std::initializer_list<std::uint8_t> except) {
    for (std::uint8_t code = 1; code < 30; ++code) {
        if (std::find(except.begin(), except.end(), code) == except.end())
            keys.push_back({code, 0});
    }
    return *this;
}

KeyScript& KeyScript::then(const KeyScript& more) {
    keys.insert(keys.end(), more.keys.begin(), more.keys.end());
    return *this;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "appgen-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's in pattern, so path_ can be set only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

TempFolder::~TempFolder() {
    close(fd_);
    std::error_code ignored;
    // A test may have taken away the folder's permissions, and then its entries could not be
    // removed. The error code keeps a failure from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::names() const {
    return Names(fd_);
}

std::vector<std::string> TempFolder::Names(int directory) {
    std::vector<std::string> result;
    // closedir also closes the descriptor it was given, so the folder is opened again through ".";
    // the caller's descriptor stays open and its read position does not move.
    DIR* listing = fdopendir(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing == nullptr) return result;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") result.push_back(name);
    }
    closedir(listing);
    std::sort(result.begin(), result.end());
    return result;
}

RunResult RunAppgen(const KeyScript& script, int directory, std::uint8_t startAttribute,
                    const pc::DosFiles& files) {
    RunResult result;
    result.machine = std::make_unique<pc::Machine>();
    result.machine->text.startAttribute = startAttribute;
    result.machine->text.attribute = startAttribute;
    result.machine->files = files;
    pc::HeadlessHost host(directory);
    for (const pc::Keystroke& key : script.keys) host.AddKeystroke(key);
    pc::MachineBinding binding(*result.machine, host);
    // A plain return would leave finished false and status -1, the same as a script that ran out.
    try {
        appgen::runApplicationGenerator();
    } catch (const pc::ProcessEnded& ended) {
        result.finished = true;
        result.status = ended.status;
    } catch (const pc::ScriptEnded&) {
        result.namesWhenCut = TempFolder::Names(directory);
        pc::AbandonOpenFiles();
        // This global outlives the run, so it is cleared lest the next run find a pointer from
        // this one.
        appgen::formFile = nullptr;
    }
    result.keysLeft = host.KeysLeft();
    return result;
}

std::uint8_t CharAt(const pc::Machine& machine, int column, int row) {
    return machine.text.cells[static_cast<std::size_t>(pc::CellOffset(column, row))];
}

std::uint8_t AttrAt(const pc::Machine& machine, int column, int row) {
    // Each cell is a character byte followed by its attribute byte.
    return machine.text.cells[static_cast<std::size_t>(pc::CellOffset(column, row) + 1)];
}

std::string RowText(const pc::Machine& machine, int row, int column, int width) {
    std::string text;
    for (int c = column; c < column + width; ++c)
        text.push_back(static_cast<char>(CharAt(machine, c, row)));
    return text;
}

// A file that cannot be opened gives an empty result, just as an empty file does.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

KeyScript NameAndGeneral(std::string_view name) {
    KeyScript script;
    script.type(name).enter().enter(20);
    return script;
}

// menuItem must be 0 to 5; the table is read without a check.
int SectionFieldCount(int menuItem) {
    static constexpr int kFields[] = {8, 8, 7, 11, 10, 11};
    return kFields[menuItem];
}

KeyScript PickAndSkipSection(int menuItem) {
    KeyScript script;
    // Item 3 gives three Downs, one Enter to select and eleven for its fields.
    script.ext(kDown, menuItem).enter().enter(SectionFieldCount(menuItem));
    return script;
}

KeyScript LeaveFromMenu() {
    KeyScript script;
    script.ext(kDown, 6).enter().type("x");
    return script;
}

} // namespace appgen_test
