// Waiting for the page by suspending the program (ASYNCIFY): the wasm stack is unwound while
// the page runs, and rewound when the page's promise settles.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "web_host.h"

EM_ASYNC_JS(void, tavik_page_wait, (), { await Module.tavikWait(); });
// A promise that never settles: the program stays suspended.
EM_ASYNC_JS(void, tavik_page_stop, (), { await new Promise(function(){}); });

namespace pc {

void WaitForPageInput() {
    tavik_page_wait();
}

void StopProgram() {
    tavik_page_stop();
    std::abort(); // never reached: the program is never resumed
}

bool PageShowsCursor() {
    return true;
}

} // namespace pc
