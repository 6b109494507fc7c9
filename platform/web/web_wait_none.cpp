// The paced programs never wait for input: the page calls them once per animation frame.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "web_host.h"

namespace pc {

void WaitForPageInput() {
    std::fputs("this program's page does not wait for keys\n", stderr);
    std::abort();
}

} // namespace pc

namespace pc {

void StopProgram() {
    emscripten_exit_with_live_runtime();
}

bool PageShowsCursor() {
    return false;
}

} // namespace pc
