// appgen in a web page: the whole generator on the web host, whose key reads suspend the
// program until the page has a key for it. The form goes to the folder in memory
// (platform/memory_files.h); once the run has ended, tavik_saved_form copies it into
// tavik_form_bytes, and the page offers it as a download and its text as appgen --read prints
// it (form_reader.h) for the visitor to copy: tavik_form_text turns the bytes in
// tavik_form_bytes into text in tavik_form_text_bytes.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "form_reader.h"
#include "platform/host.h"
#include "platform/memory_files.h"
#include "platform/web/web_host.h"
#include "program_flow.h"

namespace {

// One byte more than a form holds, so that a longer file is told from a form.
std::array<std::uint8_t, appgen::kLargestFormBytes + 1> formBytes{};
// Each CP437 byte is at most three bytes of UTF-8, a CR LF one LF.
std::array<char, 3 * appgen::kLargestFormBytes> formText{};
std::size_t formTextLength = 0;

void KeepFormText(void*, std::string_view bytes) {
    const std::size_t room = formText.size() - formTextLength;
    const std::size_t taken = std::min(room, bytes.size());
    std::copy_n(bytes.data(), taken, formText.data() + formTextLength);
    formTextLength += taken;
}

} // namespace

int main() {
    static pc::Machine machine;
    static pc::WebHost host;
    pc::MachineBinding binding(machine, host);
    appgen::runApplicationGenerator();
}

// Where the page puts a saved form's bytes; tavik_form_bytes_capacity bytes at most.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* tavik_form_bytes() {
    return formBytes.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int tavik_form_bytes_capacity() {
    return static_cast<int>(formBytes.size());
}

// Copies the form saved last into tavik_form_bytes: its length, or -1 when none was saved.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_saved_form() {
    const char* name = pc::LastSavedMemoryFile();
    std::span<const std::uint8_t> bytes;
    if (name == nullptr || !pc::FindMemoryFile(name, bytes)) return -1;
    const std::size_t size = std::min(bytes.size(), formBytes.size());
    std::copy_n(bytes.data(), size, formBytes.data());
    return static_cast<int>(size);
}

// The text of the first length bytes of tavik_form_bytes: its length in UTF-8 in
// tavik_form_text_bytes, or -1 when the bytes are not a form.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_form_text(int length) {
    const std::size_t size =
        std::min(static_cast<std::size_t>(std::max(length, 0)), formBytes.size());
    const std::span<const std::uint8_t> bytes(formBytes.data(), size);
    if (appgen::CheckForm(bytes).failedLine != 0) return -1;
    formTextLength = 0;
    appgen::WriteFormText(bytes, {KeepFormText, nullptr});
    return static_cast<int>(formTextLength);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tavik_form_text_bytes() {
    return formText.data();
}
