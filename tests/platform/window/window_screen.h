// What the window screen tests share: a virtual X screen with xdotool (and openbox when a
// test wants a window manager), the picture a window should show (from the window's own
// renderer at the window's size), and a grab that waits until the window shows it, writing
// both images next to the test when it never does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/window/window_frame.h"
#include "tests/support/child_process.h"
#include "tests/support/virtual_screen.h"

namespace window_screen {

using namespace std::chrono_literals;

// Room for the 960x720 start size and a wider window beside it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// What a window of width x height should show: per pixel one value, or two where the text
// cursor blinks; only comparable pixels count.
struct ExpectedPicture {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> alternative; // empty, or the cursor's other phase
    std::vector<bool> comparable;
    int comparableCount = 0;
};

inline void WritePpm(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    for (const std::uint32_t pixel : pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                             static_cast<char>(pixel)};
        file.write(rgb, 3);
    }
}

// The text screen as the window host draws it at this size, in both cursor phases; every
// pixel counts.
inline ExpectedPicture ExpectText(const pc::TextScreen& text, int width, int height) {
    ExpectedPicture expected;
    const auto count = static_cast<std::size_t>(width * height);
    std::array<pc::ViewRect, pc::kMaxUpdateRects> rects{};
    for (const std::uint64_t retraceCount : {0u, 16u}) {
        std::vector<std::uint32_t>& pixels =
            retraceCount == 0 ? expected.pixels : expected.alternative;
        pixels.assign(count, 0);
        auto frame = std::make_unique<pc::WindowFrame>();
        pc::ResizeWindowFrame(*frame, width, height, pc::PixelLayout{16, 8, 0});
        pc::RenderWindowText(*frame, text, retraceCount,
                             reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, rects);
    }
    expected.comparable.assign(count, true);
    expected.comparableCount = width * height;
    return expected;
}

inline int CountMismatches(const ExpectedPicture& expected,
                           const std::vector<std::uint32_t>& shown) {
    if (shown.size() != expected.pixels.size()) return -1;
    int mismatches = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!expected.comparable[i] || shown[i] == expected.pixels[i]) continue;
        if (!expected.alternative.empty() && shown[i] == expected.alternative[i]) continue;
        ++mismatches;
    }
    return mismatches;
}

// xdotool's words for Alt held over keypad digits (their names with Num Lock off), then Alt's
// release.
inline std::string AltCode(std::string_view digits) {
    constexpr const char* kKeypad[] = {"KP_Insert", "KP_End",   "KP_Down", "KP_Next", "KP_Left",
                                       "KP_Begin",  "KP_Right", "KP_Home", "KP_Up",   "KP_Prior"};
    std::string words = " keydown Alt_L";
    for (const char digit : digits)
        words += std::string(" key ") + kKeypad[static_cast<std::size_t>(digit - '0')];
    return words + " keyup Alt_L";
}

class Session {
  public:
    Session() = default;
    ~Session() { child_process::CloseChild(windowManager_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False with a reason when Xvfb is missing or does not start.
    bool Start(std::string& reason) {
        xdotool_ = child_process::FindOnPath("xdotool");
        return screen_.Start(kScreenWidth, kScreenHeight, reason);
    }
    bool HasXdoTool() const { return !xdotool_.empty(); }

    // Starts openbox on the screen and waits until it has taken over; false with a reason when
    // it is missing or does not.
    bool StartWindowManager(std::string& reason) {
        const std::string openbox = child_process::FindOnPath("openbox");
        if (openbox.empty()) {
            reason = "openbox is not installed";
            return false;
        }
        windowManager_ =
            child_process::Spawn({openbox, "--sm-disable"}, {{"DISPLAY", screen_.Name()}});
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!screen_.WindowManagerRunning()) {
            if (std::chrono::steady_clock::now() > end) {
                reason = "openbox did not take over the screen";
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    std::vector<std::uint32_t> Grab(virtual_screen::WindowId window, int& grabbedWidth,
                                    int& grabbedHeight) const {
        return screen_.Grab(window, grabbedWidth, grabbedHeight);
    }

    bool WaitForSize(virtual_screen::WindowId window, int wantedWidth, int wantedHeight) const {
        return screen_.WaitForSize(window, wantedWidth, wantedHeight, 5s);
    }

    const std::string& Display() const { return screen_.Name(); }
    // The program's window, waiting up to 10 s; when none comes, a failure says what the
    // search saw: the child's state and standard error, the windows on the screen.
    virtual_screen::WindowId WaitForWindow(const std::string& title,
                                           child_process::Child& child) const {
        const auto start = std::chrono::steady_clock::now();
        const virtual_screen::WindowId window = screen_.WaitForWindow(title, 10s);
        if (window == 0) ADD_FAILURE() << NoWindowReport(title, child, start);
        return window;
    }
    void Close(virtual_screen::WindowId window) const { screen_.Close(window); }
    void Destroy(virtual_screen::WindowId window) const { screen_.Destroy(window); }

    // Runs xdotool on the virtual screen; "%w" in the arguments is the window.
    bool XdoTool(virtual_screen::WindowId window, std::string arguments) const {
        for (std::size_t at = arguments.find("%w"); at != std::string::npos;
             at = arguments.find("%w"))
            arguments.replace(at, 2, std::to_string(window));
        const std::string command =
            "DISPLAY=" + screen_.Name() + " " + xdotool_ + " " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // What xprop prints for one property of the window as 32-bit numbers ("NAME = 1, 2, ..."),
    // empty when xprop is missing or fails.
    std::string Property(virtual_screen::WindowId window, const std::string& name) const {
        const std::string xprop = child_process::FindOnPath("xprop");
        if (xprop.empty()) return {};
        const std::string command = "DISPLAY=" + screen_.Name() + " " + xprop + " -id " +
                                    std::to_string(window) + " -notype 32c " + name +
                                    " 2>/dev/null";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
            char buffer[4096];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, got);
            pclose(pipe);
        }
        return text;
    }

    // Grabs until the window shows what expect gives for its size (or 10 s pass) and returns
    // the pixels that differ; on a mismatch stem_shown.ppm and stem_expected.ppm are written.
    int ExpectShown(virtual_screen::WindowId window,
                    const std::function<ExpectedPicture(int, int)>& expect,
                    const std::string& stem) {
        std::vector<std::uint32_t> shown;
        std::unique_ptr<ExpectedPicture> expected;
        int mismatches = -1;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (mismatches != 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            shown = screen_.Grab(window, width, height);
            if (!expected || expected->pixels.size() != shown.size())
                expected = std::make_unique<ExpectedPicture>(expect(width, height));
            mismatches = CountMismatches(*expected, shown);
        }
        if (expected && mismatches != 0) {
            WritePpm(stem + "_shown.ppm", shown, width, height);
            WritePpm(stem + "_expected.ppm", expected->pixels, width, height);
        }
        lastComparable = expected ? expected->comparableCount : 0;
        return mismatches;
    }

    int width = 0; // of the window at the last grab
    int height = 0;
    int lastComparable = 0;

  private:
    std::string NoWindowReport(const std::string& title, child_process::Child& child,
                               std::chrono::steady_clock::time_point start) const {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::string report = "no viewable window titled \"" + title + "\" after " +
                             std::to_string(waited.count()) + " ms; the program ";
        int status = 0;
        std::string errors;
        if (child.pid <= 0) {
            report += "did not start";
        } else if (waitpid(child.pid, &status, WNOHANG) != child.pid) {
            report += "still runs";
        } else {
            child.pid = -1;
            report += WIFEXITED(status)
                          ? "exited with status " + std::to_string(WEXITSTATUS(status))
                          : "ended by signal " + std::to_string(WTERMSIG(status));
        }
        if (child.errors >= 0) child_process::Drain(child.errors, errors);
        report += "\nits standard error:\n" + (errors.empty() ? "  (nothing)\n" : errors);
        std::string managerErrors;
        if (windowManager_.errors >= 0) child_process::Drain(windowManager_.errors, managerErrors);
        if (!managerErrors.empty()) report += "openbox's standard error:\n" + managerErrors;
        report += std::string("window manager announced: ") +
                  (screen_.WindowManagerRunning() ? "yes" : "no") + "\nwindows below the root:\n" +
                  screen_.ListWindows();
        return report;
    }

    virtual_screen::VirtualScreen screen_;
    std::string xdotool_;
    child_process::Child windowManager_{};
};

} // namespace window_screen
