// The page's picture: the text screen as the text renderer draws it in the VGA text palette,
// the frame in the DAC's colours, and the changed rectangle: what a present converts must
// leave the picture as a full render would, and cover every pixel that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/kit/colour.h"
#include "platform/kit/text_renderer.h"
#include "platform/web/web_screen.h"

namespace pc {
namespace {

constexpr int kRgbaBytes = 4;
constexpr std::uint8_t kOpaque = 255;

void PutCell(Machine& machine, int column, int row, std::uint8_t character,
             std::uint8_t attribute) {
    const auto cell = static_cast<std::size_t>(CellOffset(column, row));
    machine.text.cells[cell] = character;
    machine.text.cells[cell + 1] = attribute;
}

std::array<std::uint8_t, 4> PixelAt(const WebScreen& screen, int width, int x, int y) {
    const auto at = static_cast<std::size_t>((y * width + x) * kRgbaBytes);
    return {screen.rgba[at], screen.rgba[at + 1], screen.rgba[at + 2], screen.rgba[at + 3]};
}

// The text picture as the renderer and the palette give it, pixel by pixel.
void ExpectTextPicture(const Machine& machine, std::uint64_t retraceCount,
                       const WebScreen& screen) {
    auto colours = std::make_unique<std::array<std::uint8_t, kTextPictureBytes>>();
    RenderTextScreen(machine.text, retraceCount, *colours);
    int wrong = 0;
    for (int y = 0; y < kTextPictureHeight; ++y) {
        for (int x = 0; x < kTextPictureWidth; ++x) {
            const Rgb& colour =
                kTextPalette[(*colours)[static_cast<std::size_t>(y * kTextPictureWidth + x)]];
            const std::array<std::uint8_t, 4> expected = {colour.red, colour.green, colour.blue,
                                                          kOpaque};
            if (PixelAt(screen, kTextPictureWidth, x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(WebScreen, TextScreenIsTheRenderersPictureInTheTextPalette) {
    auto machine = std::make_unique<Machine>();
    auto screen = std::make_unique<WebScreen>();
    PutCell(*machine, 0, 0, 'A', 0x1E);    // yellow on blue
    PutCell(*machine, 79, 24, 0xDB, 0x06); // a full block in brown, bottom right
    machine->text.cursorColumn = 40;
    machine->text.cursorRow = 12;
    const WebUpdate update = RenderWebScreen(*machine, 0, *screen);
    EXPECT_EQ(update.width, kTextPictureWidth);
    EXPECT_EQ(update.height, kTextPictureHeight);
    EXPECT_EQ(update.changed, (WebRect{0, 0, kTextPictureWidth, kTextPictureHeight}));
    ExpectTextPicture(*machine, 0, *screen);
    EXPECT_EQ(PixelAt(*screen, kTextPictureWidth, 719, 399),
              (std::array<std::uint8_t, 4>{0xAA, 0x55, 0x00, kOpaque}));
}

// Each step changes the machine; the present after it converts a rectangle that holds every
// changed pixel and nothing outside the cells the step touched, and leaves the picture as a
// full render of the new state would be.
TEST(WebScreen, PresentsConvertOnlyTheChangedRectangle) {
    struct Step {
        const char* name;
        std::function<void(Machine&)> change;
        std::uint64_t retraceCount;
        bool changes;
        WebRect bound; // the cells the step touched, in pixels
    };
    const Step steps[] = {
        {"a letter typed",
         [](Machine& m) { PutCell(m, 10, 3, 'Q', 0x07); },
         16,
         true,
         {90, 48, 9, 16}},
        {"nothing", [](Machine&) {}, 16, false, {}},
        {"a colour changed",
         [](Machine& m) { PutCell(m, 10, 3, 'Q', 0x4F); },
         16,
         true,
         {90, 48, 9, 16}},
        {"two cells far apart",
         [](Machine& m) {
             PutCell(m, 2, 1, 'x', 0x07);
             PutCell(m, 70, 20, 'y', 0x07);
         },
         16,
         true,
         {18, 16, 639 - 18, 336 - 16}},
        {"the cursor blinks on, in its cell's rows 13-14",
         [](Machine&) {},
         32,
         true,
         {36, 13, 9, 2}},
        {"and off", [](Machine&) {}, 48, true, {36, 13, 9, 2}},
        {"and on again", [](Machine&) {}, 64, true, {36, 13, 9, 2}},
        {"the cursor moved while on: its old cell and its new one",
         [](Machine& m) {
             PutCell(m, 11, 2, ' ', 0x07); // the cursor shows in light grey there
             m.text.cursorColumn = 12;
             m.text.cursorRow = 3;
         },
         64,
         true,
         {36, 0, 108 - 36, 48}},
        {"a cell written with what it held",
         [](Machine& m) { PutCell(m, 10, 3, 'Q', 0x4F); },
         64,
         false,
         {}},
        {"the cursor hidden",
         [](Machine& m) { m.text.cursorShape = CursorShape::Hidden; },
         64,
         true,
         {99, 32, 9, 16}},
        {"a letter under the hidden cursor's cell",
         [](Machine& m) { PutCell(m, 11, 2, 'Z', 0x07); },
         64,
         true,
         {99, 32, 9, 16}},
    };
    auto machine = std::make_unique<Machine>();
    auto screen = std::make_unique<WebScreen>();
    machine->text.cursorColumn = 5; // cell (4, 0), drawn in its foreground: light grey
    PutCell(*machine, 4, 0, ' ', 0x07);
    RenderWebScreen(*machine, 16, *screen);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*machine);
        const WebUpdate update = RenderWebScreen(*machine, step.retraceCount, *screen);
        ExpectTextPicture(*machine, step.retraceCount, *screen);
        const WebRect& changed = update.changed;
        if (!step.changes) {
            EXPECT_EQ(changed, WebRect{});
            continue;
        }
        EXPECT_GT(changed.width, 0);
        EXPECT_GE(changed.x, step.bound.x);
        EXPECT_GE(changed.y, step.bound.y);
        EXPECT_LE(changed.x + changed.width, step.bound.x + step.bound.width);
        EXPECT_LE(changed.y + changed.height, step.bound.y + step.bound.height);
    }
}

TEST(WebScreen, FrameIsShownInTheDacColoursAndOnlyChangedPixelsConverted) {
    auto machine = std::make_unique<Machine>();
    auto screen = std::make_unique<WebScreen>();
    RenderWebScreen(*machine, 0, *screen); // text first: the mode change repaints all
    machine->vga.mode = kModeGraphics;
    machine->vga.dac[5 * 3] = 63; // entry 5: 6-bit levels 63, 32, 1
    machine->vga.dac[5 * 3 + 1] = 32;
    machine->vga.dac[5 * 3 + 2] = 1;
    machine->vga.frameBuffer[static_cast<std::size_t>(199 * kGraphicsWidth + 319)] = 5;
    WebUpdate update = RenderWebScreen(*machine, 0, *screen);
    EXPECT_EQ(update.width, kGraphicsWidth);
    EXPECT_EQ(update.height, kGraphicsHeight);
    EXPECT_EQ(update.changed, (WebRect{0, 0, kGraphicsWidth, kGraphicsHeight}));
    // each level v as (v << 2) | (v >> 4): 63 -> 255, 32 -> 130, 1 -> 4
    EXPECT_EQ(PixelAt(*screen, kGraphicsWidth, 319, 199),
              (std::array<std::uint8_t, 4>{255, 130, 4, kOpaque}));
    EXPECT_EQ(PixelAt(*screen, kGraphicsWidth, 0, 0),
              (std::array<std::uint8_t, 4>{0, 0, 0, kOpaque}));

    machine->vga.frameBuffer[static_cast<std::size_t>(10 * kGraphicsWidth + 20)] = 5;
    machine->vga.frameBuffer[static_cast<std::size_t>(12 * kGraphicsWidth + 17)] = 5;
    update = RenderWebScreen(*machine, 0, *screen);
    EXPECT_EQ(update.changed, (WebRect{17, 10, 4, 3}));
    EXPECT_EQ(PixelAt(*screen, kGraphicsWidth, 17, 12),
              (std::array<std::uint8_t, 4>{255, 130, 4, kOpaque}));

    machine->vga.dac[0] = 63; // a palette change recolours every pixel
    update = RenderWebScreen(*machine, 0, *screen);
    EXPECT_EQ(update.changed, (WebRect{0, 0, kGraphicsWidth, kGraphicsHeight}));
    EXPECT_EQ(PixelAt(*screen, kGraphicsWidth, 0, 0),
              (std::array<std::uint8_t, 4>{255, 0, 0, kOpaque}));
    EXPECT_EQ(RenderWebScreen(*machine, 0, *screen).changed, WebRect{});
}

// A still of the frame is the picture a whole present of it gives, with nothing of the
// text screen or of what was shown before.
TEST(WebScreen, FrameStillIsTheWholePresentOfTheFrame) {
    auto machine = std::make_unique<Machine>();
    machine->vga.mode = kModeGraphics;
    for (std::size_t entry = 0; entry < machine->vga.dac.size(); ++entry)
        machine->vga.dac[entry] = static_cast<std::uint8_t>((entry * 7) % 64);
    for (std::size_t pixel = 0; pixel < machine->vga.frameBuffer.size(); ++pixel)
        machine->vga.frameBuffer[pixel] = static_cast<std::uint8_t>((pixel * 31) >> 3);
    PutCell(*machine, 0, 0, 'X', 0x1F); // text cells play no part
    auto screen = std::make_unique<WebScreen>();
    RenderWebScreen(*machine, 0, *screen);
    auto still = std::make_unique<std::array<std::uint8_t, kFrameRgbaBytes>>();
    still->fill(0xAA);
    RenderFrameRgba(machine->vga, *still);
    EXPECT_TRUE(std::equal(still->begin(), still->end(), screen->rgba.begin()));
    // pixel 1 is entry 3: levels 63, 6, 13 as (v << 2) | (v >> 4)
    EXPECT_EQ((std::array<std::uint8_t, 4>{(*still)[4], (*still)[5], (*still)[6], (*still)[7]}),
              (std::array<std::uint8_t, 4>{255, 24, 52, kOpaque}));
}

// The displays kept at retraces: each of the last four is given back as it stood at its
// retrace; before any retrace, for a retrace too far back or one never kept, the machine as
// it stands.
TEST(WebScreen, KeptRetraceDisplaysGiveEachRetraceAsItStood) {
    auto machine = std::make_unique<Machine>();
    auto displays = std::make_unique<RetraceDisplays>();
    machine->vga.mode = kModeGraphics;
    EXPECT_EQ(&RetraceDisplay(*machine, *displays, 0), machine.get()) << "no retrace yet";
    constexpr std::uint64_t kRetraces = 9;
    for (std::uint64_t retrace = 1; retrace <= kRetraces; ++retrace) {
        machine->vga.frameBuffer[0] = static_cast<std::uint8_t>(retrace);
        machine->text.cells[0] = static_cast<std::uint8_t>(0x40 + retrace);
        ++machine->vga.retraceCount;
        KeepRetraceDisplay(*machine, *displays);
    }
    machine->vga.frameBuffer[0] = 0xEE; // the pass went on after its last retrace
    struct Case {
        std::int64_t back;
        int frameByte; // -1: the machine itself
    };
    const Case cases[] = {{0, 9}, {1, 8}, {2, 7}, {3, 6}, {4, -1}, {-1, -1}, {100, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        const Machine& shown = RetraceDisplay(*machine, *displays, c.back);
        if (c.frameByte < 0) {
            EXPECT_EQ(&shown, machine.get());
            continue;
        }
        EXPECT_EQ(shown.vga.frameBuffer[0], c.frameByte);
        EXPECT_EQ(shown.text.cells[0], 0x40 + c.frameByte);
        EXPECT_EQ(shown.vga.mode, kModeGraphics);
        EXPECT_EQ(shown.vga.retraceCount, static_cast<std::uint64_t>(c.frameByte));
    }
}

// The cursor a page shows over the picture drawn at kCursorOffRetrace: its cell, and its
// colour, which painted over the cell's cursor scan lines gives the renderer's picture in
// the blink's on half pixel for pixel; none for the frame or a cursor that does not show.
TEST(WebScreen, PageCursorOverThePictureWithoutItIsTheRenderersCursor) {
    struct Case {
        const char* what;
        int column; // 1-based, as the machine keeps the cursor
        int row;
        std::uint8_t attribute;
        CursorShape shape;
        std::uint8_t mode;
        int cell; // -1: none shown
    };
    const Case cases[] = {
        {"yellow on blue", 5, 3, 0x1E, CursorShape::Normal, kModeText, 2 * 80 + 4},
        {"the last cell, grey", 80, 25, 0x07, CursorShape::Normal, kModeText, 1999},
        {"blink bit and bright white", 1, 1, 0xFF, CursorShape::Normal, kModeText, 0},
        {"hidden", 5, 3, 0x1E, CursorShape::Hidden, kModeText, -1},
        {"off the screen", 81, 3, 0x1E, CursorShape::Normal, kModeText, -1},
        {"the frame shown", 5, 3, 0x1E, CursorShape::Normal, kModeGraphics, -1},
    };
    auto on = std::make_unique<std::array<std::uint8_t, kTextPictureBytes>>();
    auto off = std::make_unique<std::array<std::uint8_t, kTextPictureBytes>>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto machine = std::make_unique<Machine>();
        for (int row = 0; row < kTextRows; ++row)
            for (int column = 0; column < kTextColumns; ++column)
                PutCell(*machine, column, row, static_cast<std::uint8_t>('A' + column % 26), 0x17);
        if (c.column <= kTextColumns) PutCell(*machine, c.column - 1, c.row - 1, '_', c.attribute);
        machine->text.cursorColumn = c.column;
        machine->text.cursorRow = c.row;
        machine->text.cursorShape = c.shape;
        machine->vga.mode = c.mode;
        const PageCursor cursor = PageCursorOf(*machine);
        ASSERT_EQ(cursor.cell, c.cell);
        if (c.cell < 0) continue;
        EXPECT_EQ(cursor.colour, kTextPalette[c.attribute & 0x0F]);
        RenderTextScreen(machine->text, 0, *on);
        RenderTextScreen(machine->text, kCursorOffRetrace, *off);
        int wrong = 0;
        for (int y = 0; y < kTextPictureHeight; ++y) {
            for (int x = 0; x < kTextPictureWidth; ++x) {
                const auto at = static_cast<std::size_t>(y * kTextPictureWidth + x);
                const int line = y % kTextCellHeight;
                const bool underCursor =
                    (y / kTextCellHeight) * kTextColumns + x / kTextCellWidth == cursor.cell &&
                    line >= kCursorFirstRow && line <= kCursorLastRow;
                const Rgb shown = underCursor ? cursor.colour : kTextPalette[(*off)[at]];
                if (shown != kTextPalette[(*on)[at]]) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace pc
