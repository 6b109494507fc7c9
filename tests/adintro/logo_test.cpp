// The logo picture: the committed CEL file read back field by field, its palette and pixel
// rules, DrawPicture's placement, and stars passing behind the logo.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "intro_fixture.h"
#include "tools/logogen/cel_file.h"

namespace adintro_test {
namespace {

// Checks the logo from disk to screen: the file's bytes are compared with the embedded
// LogoPicture, which then supplies the expected pixels for DrawPicture and for whole passes. The
// layout used throughout is a 32-byte header, 768 palette bytes and, from offset 800, one byte per
// pixel. Colours split the work: 0 is open background, 16 to 31 belong to the stars, and the logo
// keeps off that range so that the two can be told apart on screen. The table here holds the red,
// green and blue expected in those 16 star entries.
constexpr std::uint8_t kRamp[16][3] = {
    {9, 8, 7},    {11, 10, 10}, {14, 13, 12}, {16, 15, 15}, {19, 18, 17}, {21, 20, 20},
    {23, 23, 22}, {26, 25, 25}, {28, 28, 27}, {31, 30, 30}, {33, 33, 32}, {35, 35, 35},
    {38, 38, 37}, {40, 40, 40}, {43, 43, 42}, {45, 45, 45},
};

// Leaves out 16 to 31 on purpose of the star test below: a logo pixel in that range could not be
// told from a star.
bool LogoColour(std::uint8_t colour) {
    return colour == 0 || (colour >= 11 && colour <= 15) || (colour >= 32 && colour <= 81);
}

// Takes x from 0 to 319 and y from 0 to 110, unchecked. The last pixel, (319, 110), is at 800 +
// 35200 + 319 = 36319, the final byte of the picture.
std::uint8_t LogoPixel(int x, int y) {
    return adintro::LogoPicture[static_cast<std::size_t>(800 + y * 320 + x)];
}

TEST(LogoFileTest, CommittedCelReadsBackWithEveryHeaderField) {
    std::ifstream file(ADINTRO_LOGO_CEL, std::ios::binary);
    ASSERT_TRUE(file) << ADINTRO_LOGO_CEL;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    // 32 + 768 + 320 * 111 = 36320. Fatal on a mismatch, because the lines below index the bytes.
    ASSERT_EQ(bytes.size(), 36320u);
    logogen::CelHeader header;
    ASSERT_TRUE(logogen::ReadCelHeader(bytes, header));
    EXPECT_EQ(header.typeMark, 0x9119);
    // The mark 0x9119 is stored low byte first.
    EXPECT_EQ(bytes[0], 0x19);
    EXPECT_EQ(bytes[1], 0x91);
    EXPECT_EQ(header.width, 320);
    EXPECT_EQ(header.height, 111);
    EXPECT_EQ(header.xOffset, 0);
    // 200 - 111, which would put the logo at the bottom of the screen; the intro draws it at row
    // 49 instead, since DrawPicture takes its position from the caller.
    EXPECT_EQ(header.yOffset, 89);
    EXPECT_EQ(header.bitsPerPixel, 8);
    EXPECT_EQ(header.compression, 0);
    EXPECT_EQ(header.dataSize, 35520u);
    EXPECT_EQ(header.reserved, (std::array<std::uint8_t, 16>{}));
    // The program embeds exactly this file.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), adintro::LogoPicture.begin()));
}

TEST(LogoFileTest, HeaderWriterAndReaderAgree) {
    // The two bytes of width and of height differ, as do the four of the data size, so a swapped
    // byte order shows in the byte checks.
    logogen::CelHeader header;
    header.width = 0x1234;
    header.height = 0xABCD;
    header.xOffset = 7;
    header.yOffset = 0x0102;
    header.bitsPerPixel = 8;
    header.compression = 1;
    header.dataSize = 0x89ABCDEFu;
    // The last reserved byte is also the last of the 32 header bytes, so a copy that stops short
    // is noticed.
    header.reserved[15] = 0x5A;
    std::array<std::uint8_t, 32> bytes{};
    logogen::WriteCelHeader(header, bytes);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(bytes[12], 0xEF);
    EXPECT_EQ(bytes[15], 0x89);
    logogen::CelHeader back;
    ASSERT_TRUE(logogen::ReadCelHeader(bytes, back));
    EXPECT_EQ(back, header);
    // One byte less than a header must be refused.
    EXPECT_FALSE(logogen::ReadCelHeader(std::span(bytes).first(31), back));
}

TEST(LogoFileTest, UsesOnlyItsOwnColoursAndCarriesTheRamp) {
    const auto& logo = adintro::LogoPicture;
    EXPECT_EQ(logo[32], 0);
    EXPECT_EQ(logo[33], 0);
    EXPECT_EQ(logo[34], 0);
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Entry 16 starts at byte 32 + 3 * 16 = 80, and entry 31 ends at byte 127.
            EXPECT_EQ(logo[static_cast<std::size_t>(32 + 3 * (16 + i) + c)], kRamp[i][c])
                << "entry " << 16 + i;
        }
    }
    // A DAC component has six bits, so 63 is the largest value.
    for (std::size_t i = 32; i < 800; ++i) ASSERT_LE(logo[i], 63) << "palette byte " << i;
    int used = 0;
    for (std::size_t i = 800; i < logo.size(); ++i) {
        ASSERT_TRUE(LogoColour(logo[i])) << "pixel " << i - 800 << " has colour " << int(logo[i]);
        used += logo[i] != 0;
    }
    EXPECT_GT(used, 5000) << "a logo, not an empty picture";
}

class DrawPictureTest : public IntroTest {};

TEST_F(DrawPictureTest, LogoGoesToRows49To159WithItsPalette) {
    // 0xEE is no logo colour, so a pixel outside rows 49 to 159 that was drawn over, or one inside
    // that was missed, stands out.
    machine->vga.frameBuffer.fill(0xEE);
    machine->vga.dac.fill(0x3F);
    adintro::DrawPicture(adintro::LogoPicture, 0, 49);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t expected = (y >= 49 && y <= 159) ? LogoPixel(x, y - 49) : 0xEE;
            ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
        }
    }
    for (std::size_t i = 0; i < 768; ++i)
        ASSERT_EQ(machine->vga.dac[i], adintro::LogoPicture[32 + i]);
    EXPECT_EQ(machine->vga.dac[0] | machine->vga.dac[1] | machine->vga.dac[2], 0);
    // The red of entry 31, the brightest step of the ramp.
    EXPECT_EQ(machine->vga.dac[31 * 3], 45);
}

TEST_F(DrawPictureTest, SmallPictureUsesItsOwnWidthHeightAndNoOtherField) {
    // 3 x 2 picture with a junk type mark, offsets and size; drawn at (5, 7).
    std::vector<std::uint8_t> cel(800 + 6, 0);
    // Apart from width 3 and height 2, the header fields set here are misleading, and the data
    // size stays 0; using any of them would move, shrink or reject the picture.
    cel[0] = 0xFF;
    cel[2] = 3;
    cel[4] = 2;
    cel[6] = 50;
    cel[8] = 60;
    cel[10] = 1;
    cel[11] = 1;
    for (int i = 0; i < 6; ++i)
        cel[static_cast<std::size_t>(800 + i)] = static_cast<std::uint8_t>(i);
    // The green of palette entry 7, at byte 54, which must arrive at DAC byte 22.
    cel[32 + 3 * 7 + 1] = 42;
    adintro::DrawPicture(cel, 5, 7);
    EXPECT_EQ(Pixel(5, 7), 0);
    EXPECT_EQ(Pixel(7, 7), 2);
    EXPECT_EQ(Pixel(5, 8), 3);
    // Pixel (2, 1) of the picture: 1 * 3 + 2 = 5, which holds only if rows are 3 bytes apart in
    // the source.
    EXPECT_EQ(Pixel(7, 8), 5);
    // Just right of the picture, 5 + 3 = 8, and still untouched.
    EXPECT_EQ(Pixel(8, 7), 0);
    EXPECT_EQ(machine->vga.dac[3 * 7 + 1], 42);
}

TEST_F(DrawPictureTest, StarsPassBehindTheLogoAndLeaveItUnchanged) {
    host->SetClock({21, 15, 30, 5});
    adintro::StartUp();
    int starPixelsOnLogo = 0;
    for (int pass = 0; pass < 400; ++pass) {
        adintro::RunPass();
        for (int y = 0; y < 111; ++y) {
            for (int x = 0; x < 320; ++x) {
                const std::uint8_t logo = LogoPixel(x, y);
                const std::uint8_t shown = Pixel(x, 49 + y);
                if (logo != 0) {
                    // Checked after each pass, so a star that overwrites the logo, or erases part
                    // of it when it moves on, fails at once.
                    ASSERT_EQ(shown, logo) << "pass " << pass << " at " << x << "," << 49 + y;
                } else if (shown != 0) {
                    ASSERT_TRUE(shown >= 16 && shown <= 31);
                    ++starPixelsOnLogo;
                }
            }
        }
    }
    // Without a star seen in the open background the checks above would pass on an empty sky.
    EXPECT_GT(starPixelsOnLogo, 0) << "stars must show in the logo's open background";
}

} // namespace
} // namespace adintro_test
