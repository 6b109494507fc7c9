// screendump: runs the application generator on the headless host with a script of keys and
// writes the emulated text screen, as it stands when the keys run out, as an 80-column .BIN
// (character and attribute bytes, 160 per row, 25 rows). The form file goes to a scratch
// folder that is removed afterwards.
//
//   screendump KEYS OUT.BIN
// KEYS: characters as typed; {Enter} {Up} {Down} {Left} {Right} {Bs} for those keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "appgen/form_file.h"
#include "appgen/program_flow.h"
#include "platform/dos_files.h"
#include "platform/headless/headless_host.h"

namespace {

struct NamedKey {
    std::string_view name;
    pc::Keystroke keystroke;
};

inline constexpr NamedKey kNamedKeys[] = {
    {"{Enter}", {13, 28}}, {"{Bs}", {8, 14}},   {"{Up}", {0, 72}},
    {"{Down}", {0, 80}},   {"{Left}", {0, 75}}, {"{Right}", {0, 77}},
};

bool AddKeys(pc::HeadlessHost& host, std::string_view keys) {
    while (!keys.empty()) {
        bool named = false;
        for (const NamedKey& key : kNamedKeys) {
            if (keys.substr(0, key.name.size()) != key.name) continue;
            host.AddKeystroke(key.keystroke);
            keys.remove_prefix(key.name.size());
            named = true;
            break;
        }
        if (named) continue;
        if (keys.front() == '{') return false;
        host.AddKeystroke({static_cast<std::uint8_t>(keys.front()), 0});
        keys.remove_prefix(1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: screendump KEYS OUT.BIN\n", stderr);
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "screendump-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    static pc::Machine machine;
    pc::HeadlessHost host(directory);
    if (!AddKeys(host, argv[1])) {
        std::fprintf(stderr, "screendump: unknown key name in %s\n", argv[1]);
        return 2;
    }
    pc::MachineBinding binding(machine, host);
    try {
        appgen::runApplicationGenerator();
    } catch (const pc::ScriptEnded&) {
        pc::AbandonOpenFiles();
    } catch (const pc::ProcessEnded&) {
    }
    close(directory);
    std::filesystem::remove_all(folder);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr ||
        std::fwrite(machine.text.cells.data(), 1, machine.text.cells.size(), out) !=
            machine.text.cells.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "screendump: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
