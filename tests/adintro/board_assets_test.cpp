// A board's own logo and message: hostile files with the place and reason of their refusal,
// the colour rules a PNG logo's pixels are mapped by (checked against a model built by hand
// from plain levels), the message's characters, and the program end to end: stills with a
// swapped logo and message, the export that stills made from equal the built-in ones, and
// refusals that end the run with status 2 before anything is shown.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "adintro/board_assets.h"
#include "intro_fixture.h"
#include "platform/kit/colour.h"
#include "png_fixture.h"
#include "tests/support/png_image.h"

namespace adintro_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes TextBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes BuiltInCel() {
    return {adintro::LogoPicture.begin(), adintro::LogoPicture.end()};
}

Bytes CelWith(std::size_t offset, std::uint8_t value) {
    Bytes cel = BuiltInCel();
    cel[offset] = value;
    return cel;
}

// A CEL of the given rows whose header agrees with itself.
Bytes ShortCel(int rows) {
    Bytes cel = BuiltInCel();
    cel.resize(static_cast<std::size_t>(800 + 320 * rows));
    cel[4] = static_cast<std::uint8_t>(rows);
    const int size = 320 * rows;
    cel[12] = static_cast<std::uint8_t>(size);
    cel[13] = static_cast<std::uint8_t>(size >> 8);
    return cel;
}

// An RGBA picture 320 wide with every pixel the same colour, and then the given pixels.
struct Paint {
    int x, y;
    std::uint8_t red, green, blue, alpha;
};

PngPicture RgbaPicture(int height, std::initializer_list<Paint> paints) {
    PngPicture picture{320, height, PNG_COLOR_TYPE_RGBA, {}, {}, {}};
    picture.pixels.assign(static_cast<std::size_t>(320 * height * 4), 0);
    for (const Paint& p : paints) {
        const auto at = static_cast<std::size_t>(4 * (p.y * 320 + p.x));
        picture.pixels[at] = p.red;
        picture.pixels[at + 1] = p.green;
        picture.pixels[at + 2] = p.blue;
        picture.pixels[at + 3] = p.alpha;
    }
    return picture;
}

// n distinct opaque colours, row by row from the top left (at most 320 x 111).
PngPicture ManyColours(int n) {
    PngPicture picture = RgbaPicture(n / 320 + 1, {});
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(4 * (i % 320 + 320 * (i / 320)));
        picture.pixels[at] = static_cast<std::uint8_t>(4 * (1 + i % 63));
        picture.pixels[at + 1] = static_cast<std::uint8_t>(4 * (i / 63));
        picture.pixels[at + 3] = 255;
    }
    return picture;
}

Bytes WithFlippedByteAfter(Bytes bytes, std::string_view chunk, std::size_t past) {
    const auto at = std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end());
    at[static_cast<long>(chunk.size() + past)] ^= 0x55;
    return bytes;
}

PngPicture IndexedPicture(int height, std::vector<png_color> palette,
                          std::vector<std::uint8_t> alpha) {
    PngPicture picture{
        320, height, PNG_COLOR_TYPE_PALETTE, {}, std::move(palette), std::move(alpha)};
    picture.pixels.assign(static_cast<std::size_t>(320 * height), 0);
    return picture;
}

struct LogoCase {
    const char* what;
    Bytes bytes;
    const char* reason; // the whole refusal starts with "byte "
};

std::vector<LogoCase> HostileLogos() {
    PngPicture outOfPalette = IndexedPicture(1, {{0, 0, 0}, {255, 255, 255}}, {});
    outOfPalette.pixels[7] = 5;
    const Bytes goodPng = MakePng(RgbaPicture(1, {{0, 0, 255, 0, 0, 255}}));
    return {
        {"empty", {}, "byte 0: neither a PNG signature nor a CEL type mark"},
        {"text", TextBytes("hello, board"), "byte 0: neither a PNG signature nor a CEL"},
        {"cut inside the palette",
         Bytes(adintro::LogoPicture.begin(), adintro::LogoPicture.begin() + 500),
         "byte 500: the file ends inside the CEL header and palette"},
        {"319 columns", CelWith(2, 0x3F), "byte 2: the picture is 319 columns wide"},
        {"no rows", CelWith(4, 0), "byte 4: the picture has 0 rows"},
        {"112 rows", CelWith(4, 112), "byte 4: the picture has 112 rows"},
        {"65535 rows",
         [] {
             Bytes c = CelWith(4, 0xFF);
             c[5] = 0xFF;
             return c;
         }(),
         "byte 4: the picture has 65535 rows"},
        {"4 bits per pixel", CelWith(10, 4), "byte 10: 4 bits per pixel"},
        {"compressed", CelWith(11, 1), "byte 11: compressed pixels"},
        {"data size lies", CelWith(12, 0), "byte 12: the header says 35328 bytes of pixels"},
        {"height lies",
         [] {
             Bytes c = ShortCel(50);
             c.resize(36320);
             return c;
         }(),
         "byte 16800: the header's picture takes 16800 bytes; the file has 36320"},
        {"one byte short", Bytes(adintro::LogoPicture.begin(), adintro::LogoPicture.end() - 1),
         "byte 36319: the header's picture takes 36320 bytes; the file has 36319"},
        {"level past 63", CelWith(32 + 3 * 40 + 2, 64), "byte 154: entry 40 has level 64"},
        {"entry 0 not black", CelWith(33, 1),
         "byte 32: entry 0 is the program's own and must be (0,0,0), not (0,1,0)"},
        {"star shade changed", CelWith(32 + 3 * 20, 63),
         "byte 92: entry 20 is the program's own and must be (19,18,17), not (63,18,17)"},
        {"pixel in a star shade", CelWith(800 + 320 * 3 + 7, 16),
         "byte 1767 (row 3, column 7): colour 16 is a star shade"},
        {"PNG signature alone", Bytes(goodPng.begin(), goodPng.begin() + 8),
         "byte 8: the file ends inside the picture"},
        {"PNG cut short", Bytes(goodPng.begin(), goodPng.begin() + 60),
         "the file ends inside the picture"},
        {"PNG 321 columns", MakePng({321, 1, PNG_COLOR_TYPE_RGB, {}, {}, {}}),
         "byte 16: the picture is 321 columns wide; a logo is 320"},
        {"PNG 112 rows", MakePng({320, 112, PNG_COLOR_TYPE_RGB, {}, {}, {}}),
         "byte 20: the picture has 112 rows"},
        {"PNG header CRC", WithFlippedByteAfter(goodPng, "IHDR", 2), "IHDR: CRC error"},
        {"PNG pixel data damaged", WithFlippedByteAfter(goodPng, "IDAT", 3), ": IDAT: "},
        {"PNG index past its palette", MakePng(outOfPalette),
         "row 0, column 7: index 5 is past the palette's 2 entries"},
        {"240 colours", MakePng(ManyColours(240)),
         "row 0, column 239: colour 240 first appears: the picture has 240 colours in 6-bit "
         "levels, and at "
         "most 239 fit"},
        {"1000 colours", MakePng(ManyColours(1000)), "the picture has 1000 colours"},
    };
}

TEST(BoardLogoTest, HostileLogosAreRefusedWithThePlaceAndTheReason) {
    for (const LogoCase& c : HostileLogos()) {
        adintro::LogoBytes logo;
        logo.fill(0xA5);
        const adintro::LogoBytes before = logo;
        std::string error;
        EXPECT_FALSE(adintro::ReadLogo(c.bytes, logo, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(error.starts_with("byte ") || error.starts_with("row "))
            << c.what << ": " << error;
        EXPECT_EQ(logo, before) << c.what << ": a refusal changed the logo";
    }
}

// ---- The colour rules, against a model of plain levels --------------------------------------

struct ModelLogo {
    adintro::LogoBytes bytes{};
    ModelLogo() {
        std::copy_n(adintro::LogoPicture.begin(), 32, bytes.begin()); // header, height 111
        for (int entry = 16; entry <= 31; ++entry)
            Entry(entry, Level(entry, 0), Level(entry, 1), Level(entry, 2));
    }
    static std::uint8_t Level(int entry, int c) {
        return adintro::LogoPicture[static_cast<std::size_t>(32 + 3 * entry + c)];
    }
    void Entry(int entry, int red, int green, int blue) {
        const auto at = static_cast<std::size_t>(32 + 3 * entry);
        bytes[at] = static_cast<std::uint8_t>(red);
        bytes[at + 1] = static_cast<std::uint8_t>(green);
        bytes[at + 2] = static_cast<std::uint8_t>(blue);
    }
    void Pixel(int x, int y, int colour) {
        bytes[static_cast<std::size_t>(800 + 320 * y + x)] = static_cast<std::uint8_t>(colour);
    }
};

void ExpectLogo(const adintro::LogoBytes& logo, const ModelLogo& model, const char* what) {
    for (std::size_t i = 0; i < logo.size(); ++i) {
        ASSERT_EQ(int(logo[i]), int(model.bytes[i]))
            << what << ": byte " << i
            << (i >= 800 ? " (pixel " + std::to_string((i - 800) % 320) + "," +
                               std::to_string((i - 800) / 320) + ")"
                         : " (palette or header)");
    }
}

TEST(BoardLogoTest, RgbaColoursAreReducedAndTakeFreeEntriesInTheOrderTheyAppear) {
    PngPicture picture = RgbaPicture(3, {
                                            {0, 0, 255, 0, 0, 255},    // (63,0,0): entry 1
                                            {1, 0, 254, 1, 2, 255},    // (63,0,0) again
                                            {2, 0, 3, 3, 3, 255},      // black once reduced
                                            {3, 0, 200, 100, 50, 127}, // less than half opaque
                                            {4, 0, 200, 100, 50, 128}, // (50,25,12): entry 2
                                            {319, 2, 0, 0, 255, 255},  // (0,0,63)
                                        });
    ModelLogo model;
    model.Entry(1, 63, 0, 0);
    model.Pixel(0, 0, 1);
    model.Pixel(1, 0, 1);
    model.Entry(2, 50, 25, 12);
    model.Pixel(4, 0, 2);
    // Colours 3-15 take entries 3-15, the 16th entry 32: past the star shades.
    for (int i = 0; i < 14; ++i) {
        const auto at = static_cast<std::size_t>(4 * (320 + i));
        picture.pixels[at + 1] = static_cast<std::uint8_t>(4 * (i + 1));
        picture.pixels[at + 3] = 255;
        const int entry = i < 13 ? 3 + i : 32;
        model.Entry(entry, 0, i + 1, 0);
        model.Pixel(i, 1, entry);
    }
    model.Entry(33, 0, 0, 63);
    model.Pixel(319, 2, 33);
    adintro::LogoBytes logo{};
    std::string error;
    ASSERT_TRUE(adintro::ReadLogo(MakePng(picture), logo, error)) << error;
    ExpectLogo(logo, model, "RGBA");
    picture.interlaced = true;
    ASSERT_TRUE(adintro::ReadLogo(MakePng(picture), logo, error)) << error;
    ExpectLogo(logo, model, "RGBA, interlaced");

    // The same picture as RGB without alpha: the half-opaque pixel now counts, as (50,25,12).
    PngPicture rgb{320, 3, PNG_COLOR_TYPE_RGB, {}, {}, {}};
    for (std::size_t i = 0; i < picture.pixels.size() / 4; ++i)
        for (std::size_t c = 0; c < 3; ++c) rgb.pixels.push_back(picture.pixels[4 * i + c]);
    model.Pixel(3, 0, 2);
    ASSERT_TRUE(adintro::ReadLogo(MakePng(rgb), logo, error)) << error;
    ExpectLogo(logo, model, "RGB");
}

TEST(BoardLogoTest, IndexedPictureKeepsFreeIndexesOrIsMappedByColour) {
    std::vector<png_color> palette(40, png_color{0, 0, 0});
    palette[0] = {255, 255, 255}; // transparent by tRNS: colour 0 all the same
    palette[5] = {40, 80, 120};
    palette[20] = {255, 0, 0}; // a star shade's index
    palette[35] = {4, 0, 0};   // (1,0,0), unused by any pixel: still in entry 35
    palette[36] = {2, 1, 3};   // black once reduced
    PngPicture picture = IndexedPicture(2, palette, {0});
    picture.pixels[0] = 5;
    picture.pixels[1] = 36;
    picture.pixels[320 + 9] = 5;

    ModelLogo model;
    model.Entry(1, 0, 0, 0);
    for (int entry = 1; entry < 40; ++entry)
        if (entry < 16 || entry > 31)
            model.Entry(entry, palette[entry].red >> 2, palette[entry].green >> 2,
                        palette[entry].blue >> 2);
    model.Pixel(0, 0, 5);
    model.Pixel(9, 1, 5);
    adintro::LogoBytes logo{};
    std::string error;
    ASSERT_TRUE(adintro::ReadLogo(MakePng(picture), logo, error)) << error;
    ExpectLogo(logo, model, "free indexes kept");

    // An opaque pixel of index 20 cannot keep it: every colour is mapped as in an RGB picture.
    picture.pixels[2] = 20;
    ModelLogo mapped;
    mapped.Entry(1, 10, 20, 30);
    mapped.Entry(2, 63, 0, 0);
    mapped.Pixel(0, 0, 1);
    mapped.Pixel(2, 0, 2);
    mapped.Pixel(9, 1, 1);
    ASSERT_TRUE(adintro::ReadLogo(MakePng(picture), logo, error)) << error;
    ExpectLogo(logo, mapped, "mapped by colour");
}

TEST(BoardLogoTest, CelKeepingTheRulesIsTakenAndShortOnesEndInOpenBackground) {
    adintro::LogoBytes logo{};
    std::string error;
    ASSERT_TRUE(adintro::ReadLogo(BuiltInCel(), logo, error)) << error;
    EXPECT_EQ(logo, adintro::LogoPicture);

    Bytes cel = ShortCel(2);
    cel[800 + 320 + 5] = 40;
    ASSERT_TRUE(adintro::ReadLogo(cel, logo, error)) << error;
    EXPECT_EQ(logo[4], 111) << "drawn as 111 rows";
    EXPECT_TRUE(std::equal(cel.begin() + 6, cel.end(), logo.begin() + 6));
    EXPECT_TRUE(std::all_of(logo.begin() + 800 + 640, logo.end(), [](auto v) { return v == 0; }));
}

// ---- The message -----------------------------------------------------------------------------

std::string Counted(const adintro::CountedMessage& message) {
    return {message.begin() + 1, message.begin() + 1 + message[0]};
}

TEST(BoardMessageTest, CharactersAreTakenAsTheyScroll) {
    struct Case {
        std::string file;
        std::string scrolls;
    };
    const Case kCases[] = {
        {"Hi", "Hi"},
        {"Call us!   \n", "Call us!   "},
        {"  gap before and after  \r\n", "  gap before and after  "},
        {"\xEF\xBB\xBFWith a mark", "With a mark"},
        {"\xE2\x80\x9C"
         "Quotes\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s\xC2\xA0ok",
         "\"Quotes\" - it's ok"},
        {"\xEF\xBC\xA1\xEF\xBD\x9E", "A~"},
        {std::string(255, 'x') + "\n", std::string(255, 'x')},
        {"~ !\n", "~ !"},
    };
    for (const Case& c : kCases) {
        adintro::CountedMessage message{};
        std::string error;
        ASSERT_TRUE(adintro::ReadMessage(TextBytes(c.file), message, error))
            << c.file << ": " << error;
        EXPECT_EQ(Counted(message), c.scrolls);
    }
}

TEST(BoardMessageTest, HostileMessagesAreRefusedWithTheByteAndTheCharacter) {
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case kCases[] = {
        {"", "byte 0 (character 1): no characters to scroll"},
        {"\n", "byte 0 (character 1): no characters to scroll"},
        {"ab\tc", "byte 2 (character 3): control byte 9"},
        {"ab\ncd", "byte 2 (character 3): a line end"},
        {"ab\n\n", "byte 2 (character 3): a line end"},
        {"ab\r", "byte 2 (character 3): a line end"},
        {"del\x7F", "byte 3 (character 4): control byte 127"},
        {std::string("nul") + '\0', "byte 3 (character 4): control byte 0"},
        {"xy\xC3\xA9", "byte 2 (character 3): U+00E9 is none of the scroller's characters"},
        {"\xE2\x80\x9Cok\xE2\x80\x9D\xC3\xBC", "byte 8 (character 5): U+00FC"},
        {"a\xFF"
         "b",
         "byte 1 (character 2): not UTF-8"},
        {"a\xE2\x80", "byte 1 (character 2): not UTF-8"},
        {"a\xC0\xAF", "byte 1 (character 2): not UTF-8"},     // overlong '/'
        {"a\xED\xA0\x80", "byte 1 (character 2): not UTF-8"}, // a surrogate
        {"\xEF\xBB\xBF\xEF\xBB\xBF", "byte 3 (character 1): U+FEFF"},
        {"\xF0\x9F\x98\x80", "byte 0 (character 1): U+1F600"},
        {std::string(256, 'x'), "byte 255 (character 256): the message holds at most 255"},
        {std::string(255, 'x') + "\xE2\x80\x99", "byte 255 (character 256): the message holds"},
    };
    for (const Case& c : kCases) {
        adintro::CountedMessage message = adintro::BuiltInMessage;
        std::string error;
        EXPECT_FALSE(adintro::ReadMessage(TextBytes(c.file), message, error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
        EXPECT_EQ(message, adintro::BuiltInMessage) << c.file << ": a refusal changed it";
    }
}

// ---- The program end to end ------------------------------------------------------------------

struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/adintro-assets-XXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~TempFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string File(const std::string& name, const Bytes& bytes) const {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program with the arguments, standard input from /dev/null, cut off after 20 seconds.
RunResult RunAdintro(const TempFolder& folder, const std::string& arguments) {
    const std::string out = folder.path + "/stdout", err = folder.path + "/stderr";
    const std::string command = "timeout 20 '" + std::string(ADINTRO_BINARY) + "' " + arguments +
                                " </dev/null >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    RunResult run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

constexpr const char* kStillArguments = " --passes 90 --clock 21:15:30.05";

class BoardStillTest : public IntroTest {
  protected:
    // The still the program writes with the arguments, and the frame this process makes
    // after the same passes with the logo and message already in place.
    void ExpectStillOf(const std::string& arguments) {
        const std::string still = folder.path + "/still.png";
        std::remove(still.c_str());
        const RunResult run =
            RunAdintro(folder, "--screenshot '" + still + "'" + kStillArguments + arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        pc::test::PngImage image;
        ASSERT_TRUE(pc::test::ReadPng(still, image));
        host->SetClock({21, 15, 30, 5});
        adintro::RunIntroPasses(90);
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(),
                               machine->vga.frameBuffer.begin(), machine->vga.frameBuffer.end()))
            << arguments;
        for (std::size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(image.palette[i].red, pc::DacLevel8(machine->vga.dac[3 * i])) << i;
            ASSERT_EQ(image.palette[i].blue, pc::DacLevel8(machine->vga.dac[3 * i + 2])) << i;
        }
    }
    TempFolder folder;
};

TEST_F(BoardStillTest, StillShowsTheSwappedLogoAndMessageByTheRules) {
    // Two bars, a red one over a half-transparent band, and a blue one of 4 rows; 40 rows.
    PngPicture picture = RgbaPicture(40, {});
    ModelLogo model;
    model.Entry(1, 63, 0, 0);
    model.Entry(2, 0, 0, 63);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto at = static_cast<std::size_t>(4 * (320 * y + x));
            const bool red = y >= 5 && y < 15 && x >= 40 && x < 280;
            const bool blue = y >= 30 && y < 34;
            picture.pixels[at] = red ? 255 : 0;
            picture.pixels[at + 2] = blue ? 255 : 0;
            picture.pixels[at + 3] = red || blue ? 255 : (y < 20 ? 100 : 0);
            if (red || blue) model.Pixel(x, y, red ? 1 : 2);
        }
    }
    const std::string logo = folder.File("logo.png", MakePng(picture));
    const std::string message =
        folder.File("message.txt", TextBytes("ABC \xE2\x80\x93 call 555-0199   \n"));

    adintro::boardLogo = model.bytes;
    adintro::CountedMessage counted{};
    const std::string scrolls = "ABC - call 555-0199   ";
    counted[0] = static_cast<std::uint8_t>(scrolls.size());
    std::copy(scrolls.begin(), scrolls.end(), counted.begin() + 1);
    adintro::scrollMessage = counted;
    ExpectStillOf(" --logo '" + logo + "' --message '" + message + "'");
    for (int x = 0; x < 320; ++x) EXPECT_EQ(Pixel(x, 49 + 30), 2) << "blue bar at " << x;
    EXPECT_EQ(Pixel(160, 49 + 10), 1);

    // Each alone leaves the other built in.
    adintro::scrollMessage = adintro::BuiltInMessage;
    ExpectStillOf(" --logo '" + logo + "'");
    adintro::boardLogo = adintro::LogoPicture;
    adintro::scrollMessage = counted;
    ExpectStillOf(" --message '" + message + "'");
}

TEST_F(BoardStillTest, ExportedAssetsMakeTheBuiltInStill) {
    const std::string exported = folder.path + "/board";
    const RunResult run = RunAdintro(folder, "--export-assets '" + exported + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileText(exported + "/logo.cel"),
              std::string(adintro::LogoPicture.begin(), adintro::LogoPicture.end()));
    EXPECT_EQ(FileText(exported + "/message.txt"), Counted(adintro::BuiltInMessage) + "\n");
    for (const char* logo : {"logo.cel", "logo.png"}) {
        SetUp();
        ExpectStillOf(std::string(" --logo '") + exported + "/" + logo + "' --message '" +
                      exported + "/message.txt'");
    }
    // A second export keeps what a board may have edited since.
    { std::ofstream(exported + "/message.txt") << "Our own board\n"; }
    const RunResult again = RunAdintro(folder, "--export-assets '" + exported + "'");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already there, and kept"), std::string::npos) << again.err;
    EXPECT_EQ(FileText(exported + "/message.txt"), "Our own board\n");
}

TEST(BoardAssetRunTest, RefusedFilesEndTheRunWithStatus2BeforeAnythingIsShown) {
    TempFolder folder;
    const std::string fifo = folder.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = folder.File("big.cel", Bytes((1u << 20) + 1, 0x19));
    const std::string cel = folder.File("wide.cel", CelWith(2, 0x41));
    const std::string tab = folder.File("tab.txt", TextBytes("one\ttwo"));
    const std::string good = folder.File("good.txt", TextBytes("fine"));
    struct Case {
        std::string arguments;
        std::string reason;
    };
    const Case kCases[] = {
        {"--logo '" + fifo + "'", fifo + ": byte 0: a FIFO, not a regular file"},
        {"--message '" + folder.path + "'", folder.path + ": byte 0: a folder, not a regular file"},
        {"--logo '" + big + "'", big + ": byte 1048576: the file is larger than 1 MiB"},
        {"--logo '" + folder.path + "/none.png'", folder.path + "/none.png: byte 0: No such file"},
        {"--logo '" + cel + "'", cel + ": byte 2: the picture is 321 columns wide"},
        {"--message '" + good + "' --message '" + tab + "'", tab + ": byte 3 (character 4)"},
        {"--logo '" + good + "'", good + ": byte 0: neither a PNG signature nor a CEL"},
        {"--logo=", "--logo needs a file name"},
        {"--export-assets x --logo '" + cel + "'", "--export-assets goes alone"},
    };
    const std::string still = folder.path + "/still.png";
    // --terminal is the pixel terminal's, when that host is built.
#if defined(TAVIK_HAVE_PIXEL_TERMINAL)
    const std::vector<const char*> shows = {"--terminal", "--screenshot"};
#else
    const std::vector<const char*> shows = {"--screenshot"};
#endif
    for (const Case& c : kCases) {
        for (const char* show : shows) {
            const std::string where = std::string(show) == "--terminal" ? "" : " '" + still + "'";
            const RunResult run = RunAdintro(folder, std::string(show) + where + " " + c.arguments);
            EXPECT_EQ(run.status, 2) << c.arguments;
            EXPECT_NE(run.err.find("adintro: " + c.reason), std::string::npos)
                << c.arguments << ": " << run.err;
            EXPECT_EQ(run.out, "") << c.arguments << ": something was shown";
            EXPECT_NE(access(still.c_str(), F_OK), 0) << c.arguments << ": a still was written";
        }
    }
}

} // namespace
} // namespace adintro_test
