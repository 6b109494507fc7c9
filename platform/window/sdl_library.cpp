// Loads SDL2 and Xlib with dlopen into the window host's table (sdl_library.h).
#include <dlfcn.h>

#include "sdl_library.h"

namespace pc {

namespace {

constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";
constexpr const char* kX11Soname = "libX11.so.6";

SdlLibrary library;
bool tried = false;
const SdlLibrary* loaded = nullptr;
std::string failure;

void* Open(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) failure = std::string("cannot load ") + soname + ": " + dlerror();
    return handle;
}

template <typename Pointer>
bool Find(void* handle, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(dlsym(handle, name));
    if (pointer == nullptr) failure = std::string("no ") + name + " in the loaded library";
    return pointer != nullptr;
}

bool Load() {
    void* sdl = Open(kSdlSoname);
    if (sdl == nullptr) return false;
#define TAVIK_SDL_FIND(name)                                                                       \
    if (!Find(handle, #name, library.name)) return false;
    void* handle = sdl;
    TAVIK_SDL_FUNCTIONS(TAVIK_SDL_FIND)
    handle = Open(kX11Soname);
    if (handle == nullptr) return false;
    TAVIK_X11_FUNCTIONS(TAVIK_SDL_FIND)
#undef TAVIK_SDL_FIND
    return true;
}

void DropLogLine(void*, int, SDL_LogPriority, const char*) {}

} // namespace

const SdlLibrary* LoadSdlLibrary(std::string& error) {
    if (!tried) {
        tried = true;
        if (Load()) loaded = &library;
        if (loaded != nullptr) library.SDL_LogSetOutputFunction(DropLogLine, nullptr);
    }
    if (loaded == nullptr) error = failure;
    return loaded;
}

} // namespace pc
