// screenc: the stored text screens' build tool.
//
//   screenc compile OUTPUT.cpp INPUT.screen...
//       all blocks into one C++ source (run by the build)
//   screenc export INPUT.screen OUTPUT.BIN
//       one block as an 80-column .BIN with a SAUCE record, for a scene editor
//   screenc import INPUT.BIN OUTPUT.screen (--like REFERENCE.screen | --block NAME [--first-row N])
//       a .BIN back into .screen text; with --like, the block name, rows, legend and header
//       comment come from the reference (which may be OUTPUT itself)
//
// Exit status 0 on success, 1 with a message on standard error otherwise.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bin_file.h"
#include "screen_file.h"
#include "source_file.h"

namespace {

inline constexpr const char* kUsage =
    "usage: screenc compile OUTPUT.cpp INPUT.screen...\n"
    "       screenc export INPUT.screen OUTPUT.BIN\n"
    "       screenc import INPUT.BIN OUTPUT.screen (--like REFERENCE.screen | --block NAME "
    "[--first-row N])\n";

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

screenc::Screen LoadScreen(const std::string& path) {
    return screenc::ParseScreen(screenc::ReadTextFile(path), path);
}

int Compile(const std::vector<std::string>& args) {
    if (args.size() < 2) throw screenc::Error("compile needs an output and inputs");
    std::vector<screenc::Screen> screens;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < args.size(); ++i) {
        screens.push_back(LoadScreen(args[i]));
        names.push_back(BaseName(args[i]));
    }
    screenc::WriteTextFile(args[0], screenc::WriteSource(screens, names));
    return 0;
}

int Export(const std::vector<std::string>& args) {
    if (args.size() != 2) throw screenc::Error("export needs an input and an output");
    screenc::WriteBinaryFile(args[1], screenc::ExportBin(LoadScreen(args[0])));
    return 0;
}

int Import(const std::vector<std::string>& args) {
    if (args.size() < 2) throw screenc::Error("import needs an input and an output");
    screenc::Screen screen;
    bool named = false;
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--like") {
            screen = LoadScreen(args[i + 1]);
            named = true;
        } else if (args[i] == "--block") {
            screen.block = args[i + 1];
            named = true;
        } else if (args[i] == "--first-row") {
            screen.firstRow = std::stoi(args[i + 1]);
        } else {
            throw screenc::Error("unknown option " + args[i]);
        }
    }
    if (!named || args.size() % 2 != 0) throw screenc::Error("import needs --like or --block");
    screenc::ImportBin(screenc::ReadBinaryFile(args[0]), screen);
    const std::string text = screenc::WriteScreen(screen);
    screenc::ParseScreen(text, args[1]); // what is written must read back
    screenc::WriteTextFile(args[1], text);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
    const std::string_view command = argc > 1 ? argv[1] : "";
    try {
        if (command == "compile") return Compile(args);
        if (command == "export") return Export(args);
        if (command == "import") return Import(args);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screenc: %s\n", error.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 1;
}
