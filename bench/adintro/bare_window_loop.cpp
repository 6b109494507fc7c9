// The floor for the window host's CPU use: an SDL2 window of the same kind (the window's own
// surface, no OpenGL) that is painted black once and then only takes its events at every
// retrace of the virtual clock, as the host's loop does, drawing nothing.
//   bare_window_loop [seconds]   (0 or none: until Escape or a close)
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/clocks.h"
#include "platform/kit/retrace_clock.h"

namespace {

constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;

void PaintBlack(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window);
}

// False once Escape is pressed or the window is closed.
bool TakeEvents(SDL_Window* window) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) return false;
        if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
            return false;
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_EXPOSED))
            PaintBlack(window);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window_loop: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window =
        SDL_CreateWindow("Tavik: bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kStartWidth, kStartHeight, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        std::fprintf(stderr, "bare_window_loop: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    PaintBlack(window);
    pc::RetraceClock clock{};
    const std::int64_t start = pc::MonotonicNanoseconds();
    pc::StartRetraceClock(clock, start);
    const std::int64_t end = start + seconds * pc::kNanosecondsPerSecond;
    while (TakeEvents(window) && (seconds <= 0 || pc::MonotonicNanoseconds() < end))
        pc::SleepUntilNanoseconds(pc::NextRetraceDeadline(clock, pc::MonotonicNanoseconds()));
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
