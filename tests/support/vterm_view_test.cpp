// The view's own readings on top of libvterm: how each colour was set, the DEC private modes
// it follows in the byte stream, and text, each whole or cut anywhere between Feed calls.
#include <gtest/gtest.h>

#include <string_view>

#include "vterm_view.h"

namespace pc::test {
namespace {

TEST(VtermView, ColoursKeepHowTheyWereSet) {
    VtermView view(20, 2);
    view.Feed("\x1b[31;44mA\x1b[38;2;1;2;3;48;2;0;0;0mB\x1b[0mC");
    const ViewCell indexed = view.Cell(0, 0);
    EXPECT_EQ(indexed.glyph, U'A');
    EXPECT_EQ(indexed.foreground.index, 1);
    EXPECT_EQ(indexed.background.index, 4);
    EXPECT_FALSE(indexed.foreground.isRgb || indexed.foreground.isDefault);
    EXPECT_NE(indexed.foreground.rgb, 0u); // through the palette

    const ViewCell rgb = view.Cell(1, 0);
    EXPECT_TRUE(rgb.foreground.isRgb && rgb.background.isRgb);
    EXPECT_EQ(rgb.foreground.rgb, 0x010203u);
    EXPECT_EQ(rgb.background.rgb, 0u);
    EXPECT_EQ(rgb.foreground.index, -1);

    // The terminal's own colours, although libvterm holds them as RGB values.
    const ViewCell plain = view.Cell(2, 0);
    EXPECT_TRUE(plain.foreground.isDefault && plain.background.isDefault);
    EXPECT_FALSE(plain.foreground.isRgb || plain.background.isRgb);
}

TEST(VtermView, PrivateModesFromTheByteStream) {
    struct Case {
        std::string_view name;
        std::string_view bytes;
        bool autowrap;
        bool synchronizedUpdate;
    };
    const Case cases[] = {
        {"power-on", "text", true, false},
        {"autowrap off", "\x1b[?7l", false, false},
        {"off and on again", "\x1b[?7lab\x1b[?7h", true, false},
        {"a list of modes", "\x1b[?25;7;2026l\x1b[?2026h", false, true},
        {"a frame", "\x1b[?2026h\x1b[1;1Hx\x1b[?2026l", true, false},
        {"ANSI mode 7, not DEC", "\x1b[7l", true, false},
        {"other private final", "\x1b[?7$p", true, false},
        {"C0 inside acts, keeps the sequence", "\x1b[?\r7l", false, false},
        {"CAN abandons it", "\x1b[?7\x18l", true, false},
        {"ESC starts anew", "\x1b[?20\x1b[?7l", false, false},
        {"full reset",
         "\x1b[?7l\x1b[?2026h\x1b"
         "c",
         true, false},
        {"no sequence", "?7l", true, false},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            VtermView view(20, 2);
            view.Feed(c.bytes.substr(0, cut));
            view.Feed(c.bytes.substr(cut));
            EXPECT_EQ(view.autowrap, c.autowrap) << c.name << ", cut at " << cut;
            EXPECT_EQ(view.synchronizedUpdate, c.synchronizedUpdate)
                << c.name << ", cut at " << cut;
        }
    }
}

// A pseudo-terminal read may cut a character anywhere; what shows is what the bytes show
// whole. The cases are the text runs libvterm alone gets wrong when a half block is cut (the
// run before the cut starts with an ASCII byte: a blank cell, a letter), and runs it gets
// right, of 2-, 3- and 4-byte characters, cut into two and into three pieces.
TEST(VtermView, CharactersCutBetweenFeedsShowWhole) {
    const std::string_view cases[] = {
        "A\u2580\u2580B",
        "\x1b[31;44m \u2580 \u2584\x1b[C\u2588",
        "\u2580A\u2580\x1b[2C \u2580",
        "x\u00e9\u00e9y",
        "a\U0001F600b",
    };
    for (const std::string_view bytes : cases) {
        VtermView whole(20, 1);
        whole.Feed(bytes);
        for (std::size_t first = 0; first <= bytes.size(); ++first) {
            for (std::size_t second = first; second <= bytes.size(); ++second) {
                VtermView cut(20, 1);
                cut.Feed(bytes.substr(0, first));
                cut.Feed(bytes.substr(first, second - first));
                cut.Feed(bytes.substr(second));
                ASSERT_EQ(cut.RowText(0), whole.RowText(0))
                    << bytes << ", cut at " << first << " and " << second;
                ASSERT_EQ(cut.CursorColumn(), whole.CursorColumn())
                    << bytes << ", cut at " << first << " and " << second;
            }
        }
    }
}

} // namespace
} // namespace pc::test
