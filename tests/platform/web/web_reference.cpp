// web_reference: what the native build shows and writes, for the page's tests to compare the
// browser with. Keystrokes are given as "character.scan,character.scan,..." in decimal.
//
//   web_reference appgen-form KEYS FOLDER         appgen on the headless host, its form in
//                                                 FOLDER; prints the exit status
//   web_reference appgen-screen KEYS RETRACES OUT the text screen where the keys run out
//   web_reference intro-credit RETRACES OUT       the intro's screen after Escape
//
// Screens are written as 720x400 RGBA (the text renderer's picture in the VGA text palette);
// RETRACES sets the cursor's blink.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adintro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/kit/colour.h"
#include "platform/kit/text_renderer.h"
#include "tests/appgen/appgen_run.h"

namespace {

// Dispatches on the first argument, parses the numbers and keys, runs the chosen program without a
// real display and reports through stdout or a picture file. Both appgen commands replay a key
// script through RunAppgen, while the intro command drives the intro's own functions on a machine
// it binds itself. The two screen commands share WriteScreen. The exit status is 0 on success, 1
// when a folder or output file cannot be used, and 2 for arguments that do not fit.
constexpr int kUsage = 2;
constexpr std::uint8_t kOpaque = 255;
constexpr pc::Keystroke kEscapeKey{27, 1};

// Accepts decimal digits only, and the whole text must be used: an empty text, a sign, "12x" or a
// number beyond 64 bits gives false. The value may already have been overwritten when the result
// is false, as with "12x".
bool ParseNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "97.30,13.28" appends {97, 30} and {13, 28}. An empty text is a valid script without keys, and
// one trailing comma is accepted. Pairs read before a bad one stay in the script, so it must not
// be used after false.
bool ParseKeys(std::string_view text, appgen_test::KeyScript& script) {
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        const std::size_t dot = pair.find('.');
        std::uint64_t character = 0;
        std::uint64_t scanCode = 0;
        // The dot is tested first because the two substr calls depend on it, and the range is
        // tested before the casts below could cut a value down to 8 bits.
        if (dot == std::string_view::npos || !ParseNumber(pair.substr(0, dot), character) ||
            !ParseNumber(pair.substr(dot + 1), scanCode) || character > 255 || scanCode > 255)
            return false;
        script.keys.push_back(
            {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scanCode)});
        // Without the test for npos, comma + 1 would wrap to 0 and the last pair would be read for
        // ever.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return true;
}

bool WriteScreen(const pc::TextScreen& text, std::uint64_t retraceCount, const char* path) {
    // One palette index per pixel, kept on the heap because of its size; the loop below widens
    // each to four bytes, 1,152,000 for 720x400.
    auto colours = std::make_unique<std::array<std::uint8_t, pc::kTextPictureBytes>>();
    pc::RenderTextScreen(text, retraceCount, *colours);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(colours->size() * 4);
    for (const std::uint8_t colour : *colours) {
        const pc::Rgb& rgb = pc::kTextPalette[colour];
        rgba.insert(rgba.end(), {rgb.red, rgb.green, rgb.blue, kOpaque});
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(rgba.data(), 1, rgba.size(), file) == rgba.size();
    // fclose comes first in the expression so that the file is closed even after a short write; it
    // also reports errors in flushing buffered data.
    return std::fclose(file) == 0 && written;
}

int AppgenForm(const appgen_test::KeyScript& script, const char* folder) {
    const int directory = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        std::perror(folder);
        return 1;
    }
    const appgen_test::RunResult run = appgen_test::RunAppgen(script, directory);
    close(directory);
    // The program's own status goes to stdout, with -1 for a run that did not finish, so this
    // command still exits with 0.
    std::printf("%d\n", run.finished ? run.status : -1);
    return 0;
}

int AppgenScreen(const appgen_test::KeyScript& script, std::uint64_t retraceCount,
                 const char* out) {
    // The run needs a folder to work in, but only its final screen is used here.
    appgen_test::TempFolder folder;
    const appgen_test::RunResult run = appgen_test::RunAppgen(script, folder.fd());
    return WriteScreen(run.machine->text, retraceCount, out) ? 0 : 1;
}

int IntroCredit(std::uint64_t retraceCount, const char* out) {
    auto machine = std::make_unique<pc::Machine>();
    pc::HeadlessHost host(AT_FDCWD);
    // The key is queued before the intro starts because the loop below ends only when keyCode
    // becomes Escape.
    host.AddKeystroke(kEscapeKey);
    // Has to be in place before the intro's functions are called, since they are given no machine
    // or host.
    pc::MachineBinding binding(*machine, host);
    adintro::ResetIntroState();
    adintro::StartUp();
    while (adintro::keyCode != adintro::kEscapeCode) adintro::RunPass();
    adintro::ShowCreditLine();
    return WriteScreen(machine->text, retraceCount, out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    appgen_test::KeyScript script;
    std::uint64_t retraceCount = 0;
    if (command == "appgen-form" && argc == 4 && ParseKeys(argv[2], script))
        return AppgenForm(script, argv[3]);
    // A failed parse falls through to the usage text, as the remaining command names cannot match.
    if (command == "appgen-screen" && argc == 5 && ParseKeys(argv[2], script) &&
        ParseNumber(argv[3], retraceCount))
        return AppgenScreen(script, retraceCount, argv[4]);
    if (command == "intro-credit" && argc == 4 && ParseNumber(argv[2], retraceCount))
        return IntroCredit(retraceCount, argv[3]);
    std::fputs("usage: web_reference appgen-form KEYS FOLDER | appgen-screen KEYS RETRACES OUT |"
               " intro-credit RETRACES OUT\n",
               stderr);
    return kUsage;
}
