// SDL2 window host.
//
// Present path: the window's own surface (X11: a shared-memory image, no OpenGL), drawn by
// window_frame from the machine's frame buffer and DAC; only the row bands that changed are
// handed to SDL_UpdateWindowSurfaceRects. A surface that is not 32 bits per pixel gets a
// 32-bit shadow that is blitted band by band.
//
// Pacing: WaitForRetrace presents, sleeps to the next absolute retrace deadline, then takes
// the events that arrived. Keys become BIOS keystrokes (window_keys), text input outside ASCII
// typed CP437 characters (DecodeTypedText); Alt+Enter and F11 toggle full screen and never
// reach the program; closing the window types Escape.
#include "window_host.h"

#include <SDL.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/keys.h"
#include "platform/kit/exit_credit.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/retrace_clock.h"
#include "window_frame.h"
#include "window_keys.h"

namespace pc {

namespace {

constexpr std::string_view kWindowTitle = "Tavik";
constexpr int kAspectWidth = 320; // the frame's shape on a 4:3 display
constexpr int kAspectHeight = 240;
constexpr int kLargestStartScale = 3; // 960x720
constexpr Keystroke kCloseKeystroke{key::kEscape, scan::kEscape};
constexpr int kKeyWaitMilliseconds = 100;
constexpr std::array<std::string_view, 2> kInvisibleDrivers = {"offscreen", "dummy"};

class WindowHost final : public Host {
  public:
    explicit WindowHost(SDL_Window* window) : window_(window) { AcquireSurface(); }
    ~WindowHost() override { Close(); }

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override { TakeEvents(machine); }
    void WaitForRetrace(Machine& machine) override;
    void VideoModeChanged(Machine& machine) override { Present(machine); }
    DosTime ReadClock() override { return LocalDosTime(); }
    int FileDirectory() override { return AT_FDCWD; }
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    void Close();
    void AcquireSurface();
    void Present(const Machine& machine);
    void TakeEvents(Machine& machine);
    void HandleEvent(Machine& machine, const SDL_Event& event);
    void ToggleFullScreen();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Surface* shadow_ = nullptr; // 32-bit stand-in when the window's format is not
    WindowFrame frame_{};
    RetraceClock clock_{};
    bool clockStarted_ = false;
    bool fullScreen_ = false;
    bool closeRequested_ = false;
};

void WindowHost::Close() {
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    SDL_Quit();
}

void WindowHost::AcquireSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    if (surface_ == nullptr) return;
    PixelLayout layout{};
    if (surface_->format->BytesPerPixel == 4) {
        layout = PixelLayout{surface_->format->Rshift, surface_->format->Gshift,
                             surface_->format->Bshift};
    } else {
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                 SDL_PIXELFORMAT_XRGB8888);
    }
    ResizeWindowFrame(frame_, surface_->w, surface_->h, layout);
}

void WindowHost::Present(const Machine& machine) {
    if (surface_ == nullptr) return;
    SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface_;
    std::array<ViewRect, kMaxUpdateRects> rects{};
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const int count = RenderWindowFrame(
        frame_, machine.vga, static_cast<std::uint8_t*>(target->pixels), target->pitch, rects);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (count == 0) return;
    std::array<SDL_Rect, kMaxUpdateRects> sdlRects{};
    for (int i = 0; i < count; ++i) {
        const ViewRect& rect = rects[static_cast<std::size_t>(i)];
        SDL_Rect& sdlRect = sdlRects[static_cast<std::size_t>(i)];
        sdlRect = SDL_Rect{rect.x, rect.y, rect.width, rect.height};
        if (shadow_ != nullptr) {
            SDL_Rect destination = sdlRect;
            SDL_BlitSurface(shadow_, &sdlRect, surface_, &destination);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, sdlRects.data(), count);
}

void WindowHost::ToggleFullScreen() {
    fullScreen_ = !fullScreen_;
    SDL_SetWindowFullscreen(window_,
                            fullScreen_ ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    AcquireSurface();
}

void WindowHost::HandleEvent(Machine& machine, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) AcquireSurface();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) frame_.wholeWindow = true;
        break;
    case SDL_KEYDOWN: {
        const WindowKey key = MapWindowKey(event.key.keysym);
        if (key.action == KeyAction::ToggleFullScreen && event.key.repeat == 0) ToggleFullScreen();
        if (key.action == KeyAction::Keystroke) PushKeystroke(machine, key.keystroke);
        break;
    }
    case SDL_TEXTINPUT: {
        DecodedKeys typed;
        DecodeTypedText(event.text.text, typed);
        for (std::size_t i = 0; i < typed.count; ++i) PushKeystroke(machine, typed.keys[i]);
        break;
    }
    default:
        break;
    }
}

// A close request types Escape; with the keyboard buffer full it waits for room, so closing
// the window always ends the program.
void WindowHost::TakeEvents(Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(machine, event);
    if (closeRequested_ && PushKeystroke(machine, kCloseKeystroke)) closeRequested_ = false;
}

void WindowHost::WaitForKeystroke(Machine& machine) {
    Present(machine);
    TakeEvents(machine);
    while (!KeystrokeWaiting(machine)) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kKeyWaitMilliseconds) != 0) HandleEvent(machine, event);
        TakeEvents(machine);
        Present(machine);
    }
}

void WindowHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    const std::int64_t now = MonotonicNanoseconds();
    if (!clockStarted_) {
        StartRetraceClock(clock_, now);
        clockStarted_ = true;
    }
    SleepUntilNanoseconds(NextRetraceDeadline(clock_, now));
    TakeEvents(machine);
    ++machine.vga.retraceCount;
}

void WindowHost::EndProcess(Machine& machine, int status) {
    Close();
    PrintCreditLine(machine.text);
    std::exit(status);
}

// The largest whole multiple of 320x240 (up to 960x720) that fits the usable desktop.
void StartSize(int& width, int& height) {
    SDL_Rect bounds{0, 0, kAspectWidth * kLargestStartScale, kAspectHeight * kLargestStartScale};
    SDL_GetDisplayUsableBounds(0, &bounds);
    int scale = std::min(bounds.w / kAspectWidth, bounds.h / kAspectHeight);
    scale = std::clamp(scale, 1, kLargestStartScale);
    width = kAspectWidth * scale;
    height = kAspectHeight * scale;
}

bool FailWith(std::string& error, std::string_view reason) {
    error = std::string(reason) + SDL_GetError();
    SDL_Quit();
    return false;
}

} // namespace

// SDL 2.26 opens a D-Bus connection for its input method support and leaves libdbus's
// internal allocations to process exit; leak-checking builds are told that this one is not
// ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_LEAK_CHECKED 1
#endif
#if defined(TAVIK_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

std::unique_ptr<Host> OpenWindowHost(std::string& error) {
    // The window surface must be the driver's own image, not an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        FailWith(error, "cannot open a window: ");
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view driverName = driver != nullptr ? driver : "";
    for (std::string_view invisible : kInvisibleDrivers) {
        if (driverName != invisible) continue;
        error = "cannot open a window: no display (SDL picked its '" + std::string(driverName) +
                "' video driver)";
        SDL_Quit();
        return nullptr;
    }
    int width = 0;
    int height = 0;
    StartSize(width, height);
    SDL_Window* window =
        SDL_CreateWindow(std::string(kWindowTitle).c_str(), SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        FailWith(error, "cannot open a window: ");
        return nullptr;
    }
    SDL_StartTextInput(); // characters outside ASCII (layouts, compose, dead keys) come as text
    auto host = std::make_unique<WindowHost>(window);
    return host;
}

} // namespace pc
