// The web host: the emulated PC in a page. The page (site/tavik.js) loads one program's
// module, hands it key events and shows what it draws; the host meets it through a few
// imports (show a picture, where the cursor is, a file saved, the program ended, wait for
// input) and exports (a key event, the text cells, a CP437 glyph).
//
// Present path: RenderWebScreen (web_screen.h) brings the native RGBA picture up to date;
// the changed rectangle goes to the page's canvas, which the page scales for display.
// Keys: the page's key handler calls tavik_key, which maps the DOM event (web_keys.h) and
// pushes the keystroke into the bound machine at once, then wakes a waiting program.
// Files: the folder in memory of the web build's file layer (platform/memory_files.h), so the
// module has no file system; a name with a folder part is refused, and each file saved is
// reported to the page by its name, and the page offers it as a download (tavik_saved_form).
//
// Two ways of waiting, chosen at link time: tavik_web_blocking suspends the program in
// WaitForKeystroke (ASYNCIFY) until a key comes; the page shows the cursor itself, an element
// over the canvas at the cursor's cell blinking by the page's own animation in step with the
// retraces (PageShowsCursor), so that a waiting program costs the page no drawing, no timer
// and no animation frame. tavik_web_paced has no waiting at all: the page calls the program
// once per animation frame (StartPageLoop), WaitForRetrace only counts (web_pacing.h decides
// when a pass is due) and the canvas holds the cursor, its blink drawn by the frame loop.
#pragma once

#include <cstdint>

#include "platform/host.h"
#include "web_pacing.h"
#include "web_screen.h"

namespace pc {

inline constexpr int kNoFolderDescriptor = -1;

class WebHost final : public Host {
  public:
    WebHost();

    void SetClock(DosTime time);
    // Shows the machine's display as it stands; the retrace count sets the cursor's blink.
    void Present(const Machine& machine, std::uint64_t retraceCount);
    // Shows the display kept retracesBack retraces before the machine's latest (web_screen.h).
    void PresentKeptRetrace(const Machine& machine, std::int64_t retracesBack);
    // Tells the page that the program has ended with this status (its last screen shown).
    void AnnounceEnd(int status);

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override { (void)machine; }
    void WaitForRetrace(Machine& machine) override;
    void VideoModeChanged(Machine& machine) override;
    DosTime ReadClock() override;
    int FileDirectory() override;
    bool FolderNamesAllowed() override { return false; }
    void FileSaved(const char* path) override;
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    std::uint64_t BlinkRetraces();
    // The retrace count the canvas is drawn at: one of the blink's off half while the page
    // shows the cursor, the blink's own otherwise.
    std::uint64_t PictureRetraces();
    // Tells the page where the cursor is and in what colour (nothing when that is as told
    // last), and the blink's phase when it comes into view.
    void ShowCursorOnPage(const Machine& machine);

    WebScreen screen_{};
    PageCursor pageCursor_{};           // as the page was told last
    RetraceDisplays retraceDisplays_{}; // a paced program's display at its latest retraces
    PagePacer blink_{};                 // retraces since the host started, for the cursor's blink
    bool clockGiven_ = false;
    DosTime clock_{};
};

// Supplied by the library linked. tavik_web_blocking: WaitForPageInput suspends until the
// page has input for the program; StopProgram suspends for good, the page and its last
// screen staying as they are; PageShowsCursor is true. tavik_web_paced, whose programs never
// wait: WaitForPageInput stops with a message; StopProgram leaves the program's code while
// its memory and the page stay; PageShowsCursor is false.
void WaitForPageInput();
[[noreturn]] void StopProgram();
bool PageShowsCursor();

// tavik_web_paced: runs the program's passes from the browser's animation frames from now on
// (StepPageFrame, timed by the frames' own timestamps), showing the display of the latest
// retrace due through the host after each frame, until the program
// is held; an ended program's screen goes on blinking. heldAtStart: the program's frame is
// shown once and held (a pass limit of 0). One program per page.
void StartPageLoop(WebHost& host, Machine& machine, const PacedProgram& program, bool heldAtStart);

} // namespace pc
