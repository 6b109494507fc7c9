// SDL2 window host.
//
// Present path: the window's own surface (X11: a shared-memory image, no OpenGL), drawn by
// window_frame from the machine's frame buffer and DAC in mode 13h, else from the text
// screen; only the changed tiles, joined into runs, are handed to
// SDL_UpdateWindowSurfaceRects. A surface that is not 32 bits per pixel gets a 32-bit shadow
// that is blitted rectangle by rectangle. Each present first compares the surface with the
// window's size as SDL has it then, so the frame is always laid out for the real size.
//
// Full screen: SDL's desktop full screen where a window manager runs (Wayland, or an X server
// whose root names a _NET_SUPPORTING_WM_CHECK window); on a bare X server the window itself
// is moved and sized to the display, borderless, and given its place back after. The window
// is created hidden, so a full-screen start maps at its full size.
//
// Pacing: WaitForRetrace presents, sleeps to the next absolute retrace deadline, then takes
// the events that arrived. WaitForKeystroke blocks in SDL_WaitEventTimeout until an event or
// the next edge of the cursor blink (16 retraces of the host's own clock, about 228 ms).
// Keys become BIOS keystrokes (window_keys), text input outside ASCII typed CP437 characters
// (DecodeTypedText); Alt+Enter and F11 toggle full screen and never reach the program. Keypad
// digits under Alt build a character code, typed with scan code 0 when Alt is released.
// Closing the window types Escape or hangs up, as the options say; the window's destruction
// by another X client (seen as X errors about it) counts as a close.
//
// Ending: the credit line (adintro) or the closing rows (appgen's banner and "Saved as"
// line) are printed by the kit's exit_credit on the terminal on standard output, and the
// window closes; with no terminal there the window holds the text screen until a key or a
// close, which then only dismisses it.
//
// Signals keep their default actions (SDL's SIGINT/SIGTERM handlers are turned off), so a
// signal ends the program by itself, as on the terminal hosts.
#include "window_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/keys.h"
#include "platform/kit/clocks.h"
#include "platform/kit/exit_credit.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/text_renderer.h"
#include "platform/kit/time_units.h"
#include "window_frame.h"
#include "window_icon.h"
#include "window_keys.h"

// Last: SDL's and Xlib's headers (sdl_library.h).
#include "sdl_library.h"

#include <X11/Xatom.h>

namespace pc {

namespace {

constexpr int kAspectWidth = 320; // the view's shape on a 4:3 display
constexpr int kAspectHeight = 240;
constexpr int kLargestStartScale = 3; // 960x720
constexpr Keystroke kCloseKeystroke{key::kEscape, scan::kEscape};
// The mouse pointer hides over a window after this long without a move, and always over the
// full screen.
constexpr std::int64_t kPointerIdleNanoseconds = kNanosecondsPerSecond;
constexpr std::array<std::string_view, 2> kInvisibleDrivers = {"offscreen", "dummy"};

// SDL and Xlib, loaded when the first window opens.
const SdlLibrary* sdl = nullptr;

// X errors about our window mean another client destroyed it: the run ends as on a close.
// Other errors go to the handler that was there before (SDL's, then Xlib's).
struct XWindowWatch {
    Display* display = nullptr;
    ::Window window = 0;
    XErrorHandler previous = nullptr;
    bool gone = false;
};
XWindowWatch xWatch;

int OnXError(Display* display, XErrorEvent* error) {
    if (error->resourceid == xWatch.window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        xWatch.gone = true;
        return 0;
    }
    return xWatch.previous != nullptr ? xWatch.previous(display, error) : 0;
}

// A window manager runs on the window's X server when the root window names its check window
// (_NET_SUPPORTING_WM_CHECK). Away from X11 (Wayland) the compositor is one.
bool WindowManagerRunning() {
    if (xWatch.display == nullptr) return true;
    const Atom check = sdl->XInternAtom(xWatch.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int got =
        sdl->XGetWindowProperty(xWatch.display, DefaultRootWindow(xWatch.display), check, 0, 1,
                                False, XA_WINDOW, &type, &format, &items, &after, &data);
    if (data != nullptr) sdl->XFree(data);
    return got == Success && type == XA_WINDOW && items == 1;
}

void WatchXWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl->SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    xWatch.display = info.info.x11.display;
    xWatch.window = info.info.x11.window;
    xWatch.previous = sdl->XSetErrorHandler(OnXError);
}

class WindowHost final : public Host {
  public:
    WindowHost(SDL_Window* window, const WindowOptions& options)
        : window_(window), close_(options.close), end_(options.end),
          openedNanoseconds_(MonotonicNanoseconds()), pointerMovedNanoseconds_(openedNanoseconds_) {
        WatchXWindow(window);
        if (options.fullScreen) SetFullScreen(true);
        AcquireSurface();
        sdl->SDL_ShowWindow(window);
    }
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
    [[noreturn]] void Exit(int status);
    [[noreturn]] void HangUp();
    void AcquireSurface();
    void Present(const Machine& machine);
    int MillisecondsToBlinkEdge() const;
    void TakeEvents(Machine& machine);
    void HandleEvent(Machine& machine, const SDL_Event& event);
    void SetFullScreen(bool on);
    void SizeToDisplay(bool on);
    void ShowPointer(bool shown);
    void HidePointerWhenIdle();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Surface* shadow_ = nullptr; // 32-bit stand-in when the window's format is not
    std::unique_ptr<WindowFrame> frame_ = std::make_unique<WindowFrame>();
    RetraceClock clock_{};
    AltCodeEntry altCode_{}; // Alt + keypad digits
    WindowClose close_;
    WindowEnd end_;
    bool fullScreen_ = false;
    bool sizedToDisplay_ = false;    // full screen by the window's own size (no window manager)
    SDL_Rect windowed_{};            // the window's place and size before that
    bool closeRequested_ = false;    // a close waiting to be typed as Escape
    bool closed_ = false;            // the window was closed at some time
    std::int64_t openedNanoseconds_; // retrace 0 of the cursor blink
    std::int64_t pointerMovedNanoseconds_ = 0;
    bool pointerShown_ = true;
};

void WindowHost::Close() {
    if (shadow_ != nullptr) sdl->SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    if (window_ != nullptr) sdl->SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    // The errors a destroyed window still brings come in now, before SDL_Quit gives Xlib its
    // own handler back (which ends the process on any error).
    if (xWatch.display != nullptr) sdl->XSync(xWatch.display, False);
    xWatch.display = nullptr;
    sdl->SDL_Quit();
}

// The process ends with the window only hidden. Destroying it can race SDL's wake-up
// message, which SDL sends to the window over a second connection to the X server: the
// server may take the destroy first and answer the message with an error that ends the
// process with status 1. The server removes the window when the process's connection closes.
void WindowHost::Exit(int status) {
    if (window_ != nullptr) sdl->SDL_HideWindow(window_);
    std::exit(status);
}

// As the terminal host does when its line drops: the form being written loses its temporary
// file and an older file of its name stays as it was.
void WindowHost::HangUp() {
    AbandonOpenFiles();
    Exit(kWindowClosedStatus);
}

void WindowHost::AcquireSurface() {
    surface_ = sdl->SDL_GetWindowSurface(window_);
    if (shadow_ != nullptr) sdl->SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    if (surface_ == nullptr) return;
    PixelLayout layout{};
    if (surface_->format->BytesPerPixel == 4) {
        layout = PixelLayout{surface_->format->Rshift, surface_->format->Gshift,
                             surface_->format->Bshift};
    } else {
        shadow_ = sdl->SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                      SDL_PIXELFORMAT_XRGB8888);
    }
    ResizeWindowFrame(*frame_, surface_->w, surface_->h, layout);
}

// The frame is drawn for the window's size as SDL has it now, not as it was asked for: a size
// event can be missed or come late (a window manager that changes its mind).
void WindowHost::Present(const Machine& machine) {
    HidePointerWhenIdle();
    int width = 0;
    int height = 0;
    sdl->SDL_GetWindowSize(window_, &width, &height);
    if (surface_ == nullptr || surface_->w != width || surface_->h != height) AcquireSurface();
    if (surface_ == nullptr) return;
    SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface_;
    std::array<ViewRect, kMaxUpdateRects> rects{};
    if (SDL_MUSTLOCK(target) && sdl->SDL_LockSurface(target) != 0) return;
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    const auto retraces =
        static_cast<std::uint64_t>(RetracesWithin(MonotonicNanoseconds() - openedNanoseconds_));
    const int count =
        machine.vga.mode == kModeGraphics
            ? RenderWindowFrame(*frame_, machine.vga, pixels, target->pitch, rects)
            : RenderWindowText(*frame_, machine.text, retraces, pixels, target->pitch, rects);
    if (SDL_MUSTLOCK(target)) sdl->SDL_UnlockSurface(target);
    if (count == 0) return;
    std::array<SDL_Rect, kMaxUpdateRects> sdlRects{};
    for (int i = 0; i < count; ++i) {
        const ViewRect& rect = rects[static_cast<std::size_t>(i)];
        SDL_Rect& sdlRect = sdlRects[static_cast<std::size_t>(i)];
        sdlRect = SDL_Rect{rect.x, rect.y, rect.width, rect.height};
        if (shadow_ != nullptr) {
            SDL_Rect destination = sdlRect;
            sdl->SDL_UpperBlit(shadow_, &sdlRect, surface_, &destination);
        }
    }
    sdl->SDL_UpdateWindowSurfaceRects(window_, sdlRects.data(), count);
}

// Until the cursor next turns on or off, rounded up so that the wait ends after the edge.
int WindowHost::MillisecondsToBlinkEdge() const {
    const std::int64_t now = MonotonicNanoseconds() - openedNanoseconds_;
    const auto edge = static_cast<std::int64_t>(
        NextCursorBlinkEdge(static_cast<std::uint64_t>(RetracesWithin(now))));
    const std::int64_t left = RetraceOffsetNanoseconds(edge) - now;
    return static_cast<int>(std::max<std::int64_t>(1, (left + kNanosecondsPerMillisecond - 1) /
                                                          kNanosecondsPerMillisecond));
}

// Full screen is SDL's desktop full screen where a window manager carries it out. On an X
// server without one nothing resizes the window (SDL would draw for the display's size into a
// window that stays as it was, cropped), so the window is sized to the display itself,
// without a border, and given its place and size back after.
void WindowHost::SetFullScreen(bool on) {
    if (on == fullScreen_) return;
    fullScreen_ = on;
    if (on) sizedToDisplay_ = !WindowManagerRunning();
    if (sizedToDisplay_) {
        SizeToDisplay(on);
    } else {
        sdl->SDL_SetWindowFullscreen(window_,
                                     on ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    }
    if (!on) sizedToDisplay_ = false;
    AcquireSurface();
    ShowPointer(!on);
    pointerMovedNanoseconds_ = MonotonicNanoseconds();
}

void WindowHost::SizeToDisplay(bool on) {
    if (!on) {
        sdl->SDL_SetWindowBordered(window_, SDL_TRUE);
        sdl->SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        sdl->SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return;
    }
    sdl->SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    sdl->SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display = windowed_;
    sdl->SDL_GetDisplayBounds(std::max(0, sdl->SDL_GetWindowDisplayIndex(window_)), &display);
    sdl->SDL_SetWindowBordered(window_, SDL_FALSE);
    sdl->SDL_SetWindowPosition(window_, display.x, display.y);
    sdl->SDL_SetWindowSize(window_, display.w, display.h);
}

void WindowHost::ShowPointer(bool shown) {
    if (shown == pointerShown_) return;
    sdl->SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = shown;
}

void WindowHost::HidePointerWhenIdle() {
    if (pointerShown_ && (fullScreen_ || MonotonicNanoseconds() - pointerMovedNanoseconds_ >
                                             kPointerIdleNanoseconds))
        ShowPointer(false);
}

void WindowHost::HandleEvent(Machine& machine, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) AcquireSurface();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) frame_->wholeWindow = true;
        break;
    case SDL_KEYDOWN: {
        if (TakeAltCodeDigit(altCode_, event.key.keysym)) break;
        const WindowKey key = MapWindowKey(event.key.keysym);
        if (key.action == KeyAction::ToggleFullScreen && event.key.repeat == 0)
            SetFullScreen(!fullScreen_);
        if (key.action == KeyAction::Keystroke) PushKeystroke(machine, key.keystroke);
        break;
    }
    case SDL_KEYUP:
        if (const std::optional<Keystroke> typed = AltCodeOnRelease(altCode_, event.key.keysym))
            PushKeystroke(machine, *typed);
        break;
    case SDL_MOUSEMOTION:
        pointerMovedNanoseconds_ = MonotonicNanoseconds();
        ShowPointer(!fullScreen_);
        break;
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

// Whether the keyboard buffer has room for every keystroke the event can give: one for a
// key press or release (Alt's types a character code), one per character of typed text.
bool RoomFor(const Machine& machine, const SDL_Event& event) {
    const auto room = static_cast<std::size_t>(kKeyboardBufferSize - machine.keyboard.count);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) return room >= 1;
    if (event.type != SDL_TEXTINPUT) return true;
    DecodedKeys typed;
    DecodeTypedText(event.text.text, typed);
    return room >= typed.count;
}

// Events are taken in order; a key press or typed text stays in SDL's queue while the
// keyboard buffer has no room for it, so that fast typing (a paste, a test's key script)
// loses nothing. A close request hangs up, or types Escape; with the buffer full that waits
// for room, so closing the window always ends the program.
void WindowHost::TakeEvents(Machine& machine) {
    sdl->SDL_PumpEvents();
    SDL_Event event;
    while (sdl->SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (!RoomFor(machine, event)) break;
        sdl->SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        HandleEvent(machine, event);
    }
    if (xWatch.gone) closeRequested_ = true;
    if (!closeRequested_) return;
    if (close_ == WindowClose::HangUp) HangUp();
    if (PushKeystroke(machine, kCloseKeystroke)) closeRequested_ = false;
}

void WindowHost::WaitForKeystroke(Machine& machine) {
    TakeEvents(machine);
    Present(machine);
    while (!KeystrokeWaiting(machine)) {
        sdl->SDL_WaitEventTimeout(nullptr, MillisecondsToBlinkEdge());
        TakeEvents(machine);
        Present(machine);
    }
}

void WindowHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    const std::int64_t now = MonotonicNanoseconds();
    SleepUntilNanoseconds(NextRetraceDeadline(clock_, now));
    TakeEvents(machine);
    ++machine.vga.retraceCount;
}

// With no terminal to take the rows, the text screen stays in the window until a key that
// is typed from now on, or a close; a window closed already has been dismissed. A close now
// only dismisses the screen: the run has ended, nothing is hung up.
void WindowHost::EndProcess(Machine& machine, int status) {
    if (isatty(STDOUT_FILENO) != 0) {
        if (window_ != nullptr) sdl->SDL_HideWindow(window_);
        if (end_ == WindowEnd::LeaveCredit) PrintCreditLine(machine.text);
        if (end_ == WindowEnd::LeaveClosingRows) PrintClosingRows(machine.text);
        Exit(status);
    }
    if (!closed_) {
        close_ = WindowClose::TypeEscape;
        machine.keyboard = KeyboardBuffer{};
        WaitForKeystroke(machine);
    }
    Exit(status);
}

// The largest whole multiple of 320x240 (up to 960x720) that fits the usable desktop.
void StartSize(int& width, int& height) {
    SDL_Rect bounds{0, 0, kAspectWidth * kLargestStartScale, kAspectHeight * kLargestStartScale};
    sdl->SDL_GetDisplayUsableBounds(0, &bounds);
    int scale = std::min(bounds.w / kAspectWidth, bounds.h / kAspectHeight);
    scale = std::clamp(scale, 1, kLargestStartScale);
    width = kAspectWidth * scale;
    height = kAspectHeight * scale;
}

void SetIcon(SDL_Window* window, bool generator) {
    const std::uint32_t* pixels = generator ? kGeneratorWindowIcon.data() : kWindowIcon.data();
    // SDL copies the pixels; the surface only lends them the table.
    SDL_Surface* icon = sdl->SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    sdl->SDL_SetWindowIcon(window, icon);
    sdl->SDL_FreeSurface(icon);
}

bool FailWith(std::string& error, std::string_view reason) {
    error = std::string(reason) + sdl->SDL_GetError();
    sdl->SDL_Quit();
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

std::unique_ptr<Host> OpenWindowHost(std::string& error, const WindowOptions& options) {
    sdl = LoadSdlLibrary(error);
    if (sdl == nullptr) {
        error = "cannot open a window: " + error;
        return nullptr;
    }
    // The window surface must be the driver's own image, not an OpenGL texture.
    sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0) {
        FailWith(error, "cannot open a window: ");
        return nullptr;
    }
    const char* driver = sdl->SDL_GetCurrentVideoDriver();
    const std::string_view driverName = driver != nullptr ? driver : "";
    for (std::string_view invisible : kInvisibleDrivers) {
        if (driverName != invisible) continue;
        error = "cannot open a window: no display (SDL picked its '" + std::string(driverName) +
                "' video driver)";
        sdl->SDL_Quit();
        return nullptr;
    }
    int width = 0;
    int height = 0;
    StartSize(width, height);
    // Hidden until the host has set it up: a full-screen start maps at its full size.
    const Uint32 flags =
        static_cast<Uint32>(SDL_WINDOW_RESIZABLE) | static_cast<Uint32>(SDL_WINDOW_HIDDEN);
    SDL_Window* window =
        sdl->SDL_CreateWindow(std::string(options.title).c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) {
        FailWith(error, "cannot open a window: ");
        return nullptr;
    }
    SetIcon(window, options.generatorIcon);
    sdl->SDL_StartTextInput(); // characters outside ASCII (layouts, compose, dead keys) come as
                               // text
    auto host = std::make_unique<WindowHost>(window, options);
    return host;
}

} // namespace pc
