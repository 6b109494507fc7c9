// The native picture of the display in RGBA, converted only where it changed.
#include "web_screen.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/kit/colour.h"

namespace pc {

namespace {

constexpr int kRgbaBytes = 4;
constexpr std::uint8_t kOpaque = 255;

using Palette = std::array<Rgb, kPaletteEntries>;

Palette TextColours() {
    Palette palette{};
    std::copy(kTextPalette.begin(), kTextPalette.end(), palette.begin());
    return palette;
}

Palette DacColours(const Vga& vga) {
    Palette palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
        palette[entry] = DacRgb(&vga.dac[entry * 3]);
    }
    return palette;
}

// The smallest rectangle holding every pixel in which the two pictures differ.
WebRect ChangedRect(const std::uint8_t* picture, const std::uint8_t* shown, int width, int height) {
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint8_t* shownRow = shown + static_cast<std::ptrdiff_t>(y) * width;
        if (std::memcmp(row, shownRow, static_cast<std::size_t>(width)) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int first = 0;
        while (row[first] == shownRow[first]) ++first;
        int last = width - 1;
        while (row[last] == shownRow[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void Paint(const std::uint8_t* picture, int width, const WebRect& rect, const Palette& palette,
           std::uint8_t* rgba) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::ptrdiff_t rowStart = static_cast<std::ptrdiff_t>(y) * width;
        std::uint8_t* out = rgba + (rowStart + rect.x) * kRgbaBytes;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const Rgb& colour = palette[picture[rowStart + x]];
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
            *out++ = kOpaque;
        }
    }
}

// Converts what differs from shown (all of it when whole), then remembers the picture.
WebUpdate Present(const std::uint8_t* picture, std::uint8_t* shown, int width, int height,
                  bool whole, const Palette& palette, WebScreen& screen) {
    WebUpdate update{width, height, {}};
    update.changed =
        whole ? WebRect{0, 0, width, height} : ChangedRect(picture, shown, width, height);
    if (update.changed.width == 0) return update;
    Paint(picture, width, update.changed, palette, screen.rgba.data());
    std::memcpy(shown, picture, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return update;
}

} // namespace

WebUpdate RenderWebScreen(const Machine& machine, std::uint64_t retraceCount, WebScreen& screen) {
    const bool modeChanged = screen.shownMode != machine.vga.mode;
    screen.shownMode = machine.vga.mode;
    if (machine.vga.mode == kModeGraphics) {
        const bool paletteChanged = machine.vga.dac != screen.shownDac;
        screen.shownDac = machine.vga.dac;
        return Present(machine.vga.frameBuffer.data(), screen.shownFrame.data(), kGraphicsWidth,
                       kGraphicsHeight, modeChanged || paletteChanged, DacColours(machine.vga),
                       screen);
    }
    RenderTextScreen(machine.text, retraceCount, screen.text);
    return Present(screen.text.data(), screen.shownText.data(), kTextPictureWidth,
                   kTextPictureHeight, modeChanged, TextColours(), screen);
}

void KeepRetraceDisplay(const Machine& machine, RetraceDisplays& displays) {
    Machine& slot = displays.kept[machine.vga.retraceCount % kKeptRetraceDisplays];
    slot.text = machine.text;
    slot.vga = machine.vga;
}

const Machine& RetraceDisplay(const Machine& machine, const RetraceDisplays& displays,
                              std::int64_t retracesBack) {
    const std::uint64_t latest = machine.vga.retraceCount;
    if (retracesBack < 0 || retracesBack >= kKeptRetraceDisplays ||
        static_cast<std::uint64_t>(retracesBack) >= latest)
        return machine;
    const std::uint64_t wanted = latest - static_cast<std::uint64_t>(retracesBack);
    const Machine& slot = displays.kept[wanted % kKeptRetraceDisplays];
    return slot.vga.retraceCount == wanted ? slot : machine;
}

} // namespace pc
