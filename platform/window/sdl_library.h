// SDL2 and Xlib as the window host uses them, loaded with dlopen when a window opens, so that
// a run on any other host maps neither them nor what they pull in (X11, Wayland, audio,
// D-Bus). The headers give the types and the functions' signatures; the libraries are found
// by their sonames (libSDL2-2.0.so.0, libX11.so.6), the names their runtime packages install.
//
// One table of function pointers, filled once; a missing library or function is a one-line
// reason, and the window host reports it as any other reason not to open.
#pragma once

#include <string>

// Last in a file that includes it: SDL_syswm.h brings Xlib, whose macros (None, Bool,
// Status...) would clash with names declared after them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pc {

// Each function of SDL that the window host calls, under its own name. SDL_BlitSurface is a
// macro of SDL_UpperBlit.
#define TAVIK_SDL_FUNCTIONS(X)                                                                     \
    X(SDL_CreateRGBSurfaceWithFormat)                                                              \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                          \
    X(SDL_CreateWindow)                                                                            \
    X(SDL_DestroyWindow)                                                                           \
    X(SDL_FreeSurface)                                                                             \
    X(SDL_GetCurrentVideoDriver)                                                                   \
    X(SDL_GetDisplayUsableBounds)                                                                  \
    X(SDL_GetError)                                                                                \
    X(SDL_GetWindowSurface)                                                                        \
    X(SDL_GetWindowWMInfo)                                                                         \
    X(SDL_HideWindow)                                                                              \
    X(SDL_Init)                                                                                    \
    X(SDL_LockSurface)                                                                             \
    X(SDL_LogSetOutputFunction)                                                                    \
    X(SDL_PeepEvents)                                                                              \
    X(SDL_PumpEvents)                                                                              \
    X(SDL_Quit)                                                                                    \
    X(SDL_SetHint)                                                                                 \
    X(SDL_SetWindowFullscreen)                                                                     \
    X(SDL_SetWindowIcon)                                                                           \
    X(SDL_ShowCursor)                                                                              \
    X(SDL_StartTextInput)                                                                          \
    X(SDL_UnlockSurface)                                                                           \
    X(SDL_UpdateWindowSurfaceRects)                                                                \
    X(SDL_UpperBlit)                                                                               \
    X(SDL_WaitEventTimeout)

// The two functions of Xlib it calls: the X error handler that notices a destroyed window.
#define TAVIK_X11_FUNCTIONS(X)                                                                     \
    X(XSetErrorHandler)                                                                            \
    X(XSync)

struct SdlLibrary {
#define TAVIK_SDL_POINTER(name) decltype(&::name) name = nullptr;
    TAVIK_SDL_FUNCTIONS(TAVIK_SDL_POINTER)
    TAVIK_X11_FUNCTIONS(TAVIK_SDL_POINTER)
#undef TAVIK_SDL_POINTER
};

// The loaded table, or nullptr and the reason ("cannot load libSDL2-2.0.so.0: ..."). Loads
// on the first call only; later calls give the same answer. SDL's own log lines are dropped:
// what fails reaches the user as our one line, with SDL_GetError's text.
const SdlLibrary* LoadSdlLibrary(std::string& error);

} // namespace pc
