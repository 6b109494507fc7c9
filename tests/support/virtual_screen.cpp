// Xvfb start-up and the Xlib calls of the window tests.
#include "virtual_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <thread>

namespace virtual_screen {

namespace {

Display* Connection(void* display) {
    return static_cast<Display*>(display);
}

// Reads the display number Xvfb writes to the -displayfd descriptor.
std::string ReadDisplayNumber(int descriptor) {
    // The 10-second limit applies to each wait for a byte, not to the whole number. A timeout, end
    // of file or a read error ends the loop with the digits received so far, and Start treats an
    // empty string as failure.
    std::string number;
    pollfd wait{descriptor, POLLIN, 0};
    while (poll(&wait, 1, 10'000) > 0) {
        char c = 0;
        if (read(descriptor, &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    return number;
}

// A window manager puts each top-level window into a frame of its own: the search goes two
// levels below the root.
WindowId FindWindow(Display* display, Window under, const std::string& wanted, int depth) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    WindowId found = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &title) != 0 && title != nullptr && wanted == title &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (title != nullptr) XFree(title);
        if (found == 0 && depth > 1) found = FindWindow(display, children[i], wanted, depth - 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

constexpr const char* kMapStates[] = {"unmapped", "unviewable", "viewable"};

void ListWindowsUnder(Display* display, Window under, int depth, std::string& into) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return;
    for (unsigned i = 0; i < count; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes{};
        XFetchName(display, children[i], &title);
        XGetWindowAttributes(display, children[i], &attributes);
        const int state = std::clamp(attributes.map_state, IsUnmapped, IsViewable);
        into += "  " + std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                std::to_string(children[i]) + " \"" + (title != nullptr ? title : "") + "\" " +
                kMapStates[state] + " " + std::to_string(attributes.width) + "x" +
                std::to_string(attributes.height) + "+" + std::to_string(attributes.x) + "+" +
                std::to_string(attributes.y) + "\n";
        if (title != nullptr) XFree(title);
        if (depth < 2) ListWindowsUnder(display, children[i], depth + 1, into);
    }
    if (children != nullptr) XFree(children);
}

} // namespace

// server_.pid is set as soon as the fork happens, so the destructor passes the child to CloseChild
// even when a later step here returns false.
bool VirtualScreen::Start(int width, int height, std::string& reason) {
    const std::string xvfb = child_process::FindOnPath("Xvfb");
    if (xvfb.empty()) {
        reason = "Xvfb is not installed";
        return false;
    }
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        reason = "no pipe";
        return false;
    }
    server_.pid = fork();
    if (server_.pid == 0) {
        // The child keeps the write end open across the exec, since Xvfb is told that descriptor's
        // number through -displayfd.
        close(numberPipe[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        child_process::Exec({xvfb, "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                             std::to_string(width) + "x" + std::to_string(height) + "x24",
                             "-nolisten", "tcp"});
    }
    // The parent must drop its own write end before reading. Otherwise an Xvfb that dies early
    // would leave the pipe open, and the read would wait out the timeout instead of seeing end of
    // file.
    close(numberPipe[1]);
    const std::string number = ReadDisplayNumber(numberPipe[0]);
    close(numberPipe[0]);
    if (number.empty()) {
        reason = "Xvfb did not start";
        return false;
    }
    // A reported number of 99 becomes the display name ":99".
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) reason = "cannot connect to Xvfb on " + name_;
    return display_ != nullptr;
}

// The client connection closes before the server is dealt with, because Xlib treats a connection
// lost under it as a fatal error.
VirtualScreen::~VirtualScreen() {
    if (display_ != nullptr) XCloseDisplay(Connection(display_));
    child_process::CloseChild(server_);
}

WindowId VirtualScreen::WaitForWindow(const std::string& title,
                                      std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        Display* display = Connection(display_);
        if (const WindowId window = FindWindow(display, DefaultRootWindow(display), title, 2);
            window != 0)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

std::string VirtualScreen::ListWindows() const {
    Display* display = Connection(display_);
    std::string list;
    ListWindowsUnder(display, DefaultRootWindow(display), 0, list);
    return list.empty() ? "  (none)\n" : list;
}

std::vector<std::uint32_t> VirtualScreen::Grab(WindowId window, int& width, int& height) const {
    Display* display = Connection(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (image == nullptr) return pixels;
    pixels.resize(static_cast<std::size_t>(width * height));
    // XGetPixel hides the image's byte order and row padding. The mask keeps the low 24 bits, so
    // 0xFF102030 is stored as 0x102030.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

bool VirtualScreen::WaitForSize(WindowId window, int width, int height,
                                std::chrono::milliseconds timeout) const {
    Display* display = Connection(display_);
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width == width &&
            attributes.height == height)
            return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The root window lists the check window's property once a window manager has taken over.
bool VirtualScreen::WindowManagerRunning() const {
    Display* display = Connection(display_);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    int count = 0;
    Atom* names = XListProperties(display, DefaultRootWindow(display), &count);
    const bool listed = check != None && names != nullptr &&
                        std::find(names, names + count, check) != names + count;
    if (names != nullptr) XFree(names);
    return listed;
}

void VirtualScreen::Close(WindowId window) const {
    Display* display = Connection(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask makes the server deliver the message to the client that created the
    // window. The flush is needed because Xlib buffers requests, and nothing here waits for a
    // reply that would push it out.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// XSync waits until the server has processed the request, so the window is already gone when this
// returns. Unlike Close, the program gets no chance to decline.
void VirtualScreen::Destroy(WindowId window) const {
    Display* display = Connection(display_);
    XDestroyWindow(display, window);
    XSync(display, False);
}

} // namespace virtual_screen
