// What a program under test has mapped: its /proc/PID/maps, and the display and audio
// libraries among the files there (SDL, X11 and xcb, Wayland, PulseAudio, ALSA, other sound
// servers), which only a run that opens a window may map. A process that ends at once is
// seen through tavik_maps_at_exit (maps_at_exit.c), preloaded with kMapsFileVariable naming
// the file that gets its maps as it exits.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pc::test {

inline constexpr const char* kMapsFileVariable = "TAVIK_MAPS_FILE";

// Prefixes of the file names of display and audio libraries; "audio" anywhere in the name.
inline constexpr std::array<std::string_view, 11> kDisplayLibraryPrefixes = {
    "libSDL",   "libX",      "libxcb",   "libwayland",  "libxkbcommon", "libdecor",
    "libpulse", "libasound", "libsndio", "libpipewire", "libjack",
};

inline bool IsDisplayLibrary(std::string_view name) {
    if (name.find("audio") != std::string_view::npos) return true;
    for (std::string_view prefix : kDisplayLibraryPrefixes)
        if (name.starts_with(prefix)) return true;
    return false;
}

// The paths of the display and audio libraries in maps text, each once.
inline std::vector<std::string> DisplayLibraries(std::string_view maps) {
    std::vector<std::string> found;
    while (!maps.empty()) {
        const std::size_t end = std::min(maps.find('\n'), maps.size());
        const std::string_view line = maps.substr(0, end);
        maps.remove_prefix(std::min(end + 1, maps.size()));
        const std::size_t slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        const std::string path(line.substr(slash));
        const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
        if (!IsDisplayLibrary(name)) continue;
        if (std::find(found.begin(), found.end(), path) == found.end()) found.push_back(path);
    }
    return found;
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// "" when the process is gone.
inline std::string ReadMaps(pid_t pid) {
    return ReadWhole("/proc/" + std::to_string(pid) + "/maps");
}

} // namespace pc::test
