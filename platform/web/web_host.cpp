// The web host's present path, files, clock and ending, and the page's key entry point.
#include "web_host.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "platform/kit/clocks.h"
#include "platform/kit/cp437.h"
#include "platform/kit/text_renderer.h"
#include "platform/kit/time_units.h"
#include "web_keys.h"

// The page's side (site/tavik.js installs these callbacks on the module).
EM_JS(void, tavik_page_show,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int changedWidth,
       int changedHeight),
      { Module.tavikShow(HEAPU8, rgba, width, height, x, y, changedWidth, changedHeight); });
EM_JS(void, tavik_page_saved, (const char* path), { Module.tavikSaved(UTF8ToString(path)); });
EM_JS(void, tavik_page_ended, (int status), { Module.tavikEnded(status); });
EM_JS(void, tavik_page_cursor,
      (int cell, int red, int green, int blue, int phaseMicroseconds, int periodMicroseconds),
      { Module.tavikCursor(cell, red, green, blue, phaseMicroseconds, periodMicroseconds); });

namespace pc {

namespace {

// tavik_key's answer, bits the page reads.
constexpr int kKeyTaken = 1;          // a keystroke went into the keyboard buffer
constexpr int kKeyFullScreen = 2;     // the page's full-screen key
constexpr int kKeyPreventDefault = 4; // the browser must not act on it

} // namespace

WebHost::WebHost() {
    TakeDueRetraces(blink_, MonotonicNanoseconds());
}

void WebHost::SetClock(DosTime time) {
    clockGiven_ = true;
    clock_ = time;
}

void WebHost::Present(const Machine& machine, std::uint64_t retraceCount) {
    const WebUpdate update = RenderWebScreen(machine, retraceCount, screen_);
    if (update.changed.width == 0) return;
    tavik_page_show(screen_.rgba.data(), update.width, update.height, update.changed.x,
                    update.changed.y, update.changed.width, update.changed.height);
}

void WebHost::PresentKeptRetrace(const Machine& machine, std::int64_t retracesBack) {
    const Machine& shown = RetraceDisplay(machine, retraceDisplays_, retracesBack);
    Present(shown, shown.vga.retraceCount);
}

void WebHost::AnnounceEnd(int status) {
    tavik_page_ended(status);
}

std::uint64_t WebHost::BlinkRetraces() {
    return static_cast<std::uint64_t>(RetracesSinceStart(blink_, MonotonicNanoseconds()));
}

std::uint64_t WebHost::PictureRetraces() {
    return PageShowsCursor() ? kCursorOffRetrace : BlinkRetraces();
}

void WebHost::ShowCursorOnPage(const Machine& machine) {
    const PageCursor cursor = PageCursorOf(machine);
    if (cursor == pageCursor_) return;
    pageCursor_ = cursor;
    const CursorBlinkCycle blink = CursorBlinkAt(blink_, MonotonicNanoseconds());
    tavik_page_cursor(cursor.cell, cursor.colour.red, cursor.colour.green, cursor.colour.blue,
                      static_cast<int>(blink.phaseNanoseconds / kNanosecondsPerMicrosecond),
                      static_cast<int>(blink.periodNanoseconds / kNanosecondsPerMicrosecond));
}

// Shows the screen without the cursor and the cursor over it, then sleeps until a key
// arrives; nothing runs meanwhile but the page's animation of the blink.
void WebHost::WaitForKeystroke(Machine& machine) {
    for (;;) {
        Present(machine, kCursorOffRetrace);
        ShowCursorOnPage(machine);
        if (KeystrokeWaiting(machine)) return;
        WaitForPageInput();
    }
}

// Counts the retrace and keeps the display as it stands at it; the page's frame shows it
// when it is the latest retrace due.
void WebHost::WaitForRetrace(Machine& machine) {
    ++machine.vga.retraceCount;
    KeepRetraceDisplay(machine, retraceDisplays_);
}

void WebHost::VideoModeChanged(Machine& machine) {
    Present(machine, PictureRetraces());
}

DosTime WebHost::ReadClock() {
    return clockGiven_ ? clock_ : LocalDosTime();
}

// The web build's files are a folder in memory (platform/memory_files.h), which names no
// descriptor.
int WebHost::FileDirectory() {
    return kNoFolderDescriptor;
}

void WebHost::FileSaved(const char* path) {
    tavik_page_saved(path);
}

// The cursor leaves the page with the program.
void WebHost::EndProcess(Machine& machine, int status) {
    Present(machine, PictureRetraces());
    if (PageShowsCursor()) {
        pageCursor_ = {};
        tavik_page_cursor(pageCursor_.cell, 0, 0, 0, 0, 0);
    }
    AnnounceEnd(status);
    StopProgram();
}

} // namespace pc

// A key event of the page. The page writes the event's code (ASCII, NUL-ended) into
// tavik_key_code's buffer, then calls tavik_key with the key's one character (or 0) and the
// modifiers as web_keys.h takes them; the answer is kKey* bits. Nothing here touches the
// stack of a suspended program, so the page may call it while one waits.
namespace {
char domCode[pc::kDomCodeBytes] = {};
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* tavik_key_code() {
    return domCode;
}

extern "C" EMSCRIPTEN_KEEPALIVE int tavik_key(int character, int modifiers) {
    domCode[pc::kDomCodeBytes - 1] = 0;
    const pc::PageKey key = pc::MapDomKey(
        {domCode, static_cast<char32_t>(character), static_cast<unsigned>(modifiers)});
    int answer = key.preventDefault ? pc::kKeyPreventDefault : 0;
    if (key.action == pc::KeyAction::ToggleFullScreen) answer |= pc::kKeyFullScreen;
    pc::Machine* machine = pc::BoundMachine();
    if (key.action == pc::KeyAction::Keystroke && machine != nullptr &&
        pc::PushKeystroke(*machine, key.keystroke))
        answer |= pc::kKeyTaken;
    return answer;
}

// The bound machine's text cells (80x25, character then attribute), for the page's copy of
// the screen as text; 0 when nothing is bound.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* tavik_text_cells() {
    const pc::Machine* machine = pc::BoundMachine();
    return machine != nullptr ? machine->text.cells.data() : nullptr;
}

// The bound machine's cursor as a cell number (row * 80 + column, from 0), or -1 when it is
// hidden or nothing is bound: the page's screen reader text names the field it is in.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_text_cursor() {
    const pc::Machine* machine = pc::BoundMachine();
    if (machine == nullptr || machine->text.cursorShape == pc::CursorShape::Hidden) return -1;
    const int row = machine->text.cursorRow - 1;
    const int column = machine->text.cursorColumn - 1;
    if (row < 0 || row >= pc::kTextRows || column < 0 || column >= pc::kTextColumns) return -1;
    return row * pc::kTextColumns + column;
}

// The Unicode glyph of a CP437 byte, for showing a saved file or the screen as text.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik_cp437_glyph(int byte) {
    return static_cast<int>(pc::kCp437ToUnicode[static_cast<std::size_t>(byte & 0xFF)]);
}
