// A virtual X server for the window tests: one Xvfb on a display number of its own choosing
// (-displayfd), with the few client calls the tests need: find the program's window (a
// top-level one, or one a window manager framed), grab its pixels, ask it to close. Xlib stays
// inside virtual_screen.cpp (its macros clash with ordinary names).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"

namespace virtual_screen {

using WindowId = unsigned long;

class VirtualScreen {
  public:
    VirtualScreen() = default;
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // False with a reason when Xvfb is missing or does not start.
    bool Start(int width, int height, std::string& reason);
    const std::string& Name() const { return name_; }

    // The mapped top-level window with this title, waiting up to timeout; 0 when none came.
    WindowId WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) const;

    // The windows down to three levels below the root, one a line ("depth id title map-state
    // widthxheight+x+y"), for a failure's message when a search found nothing.
    std::string ListWindows() const;

    // The window's pixels as 0xRRGGBB, row-major.
    std::vector<std::uint32_t> Grab(WindowId window, int& width, int& height) const;

    // Waits up to timeout until the window's real size is width x height.
    bool WaitForSize(WindowId window, int width, int height,
                     std::chrono::milliseconds timeout) const;

    // Whether a window manager has announced itself (_NET_SUPPORTING_WM_CHECK on the root).
    bool WindowManagerRunning() const;

    // What a window manager sends when the user closes the window (WM_DELETE_WINDOW).
    void Close(WindowId window) const;

    // Destroys the window from this connection, as another X client may.
    void Destroy(WindowId window) const;

  private:
    child_process::Child server_{};
    std::string name_;
    void* display_ = nullptr; // Display*
};

} // namespace virtual_screen
