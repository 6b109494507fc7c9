// Questionnaire kits: the built-in kit exported and read back, hostile kits with the place and
// reason of their refusal, the .ANS reader's drawing rules, the folder's file rules, and whole
// runs on an exported kit against the built-in run, screen for screen and byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "appgen/form_reader.h"
#include "appgen/kit.h"
#include "appgen/kit_reader.h"
#include "appgen/kit_screens.h"
#include "appgen/program_flow.h"
#include "appgen_run.h"

namespace {

using namespace appgen_test;

// The kit files of a folder, in memory.
struct KitFiles {
    std::string toml;
    std::array<std::vector<std::uint8_t>, appgen::kScreenSlotCount> bin{};
    std::array<std::vector<std::uint8_t>, appgen::kScreenSlotCount> ans{};
    std::array<bool, appgen::kScreenSlotCount> hasBin{};
    std::array<bool, appgen::kScreenSlotCount> hasAns{};

    appgen::KitInput Input() const {
        appgen::KitInput input;
        input.tomlPresent = true;
        input.toml = {reinterpret_cast<const std::uint8_t*>(toml.data()), toml.size()};
        input.binPresent = hasBin;
        input.ansPresent = hasAns;
        for (std::size_t i = 0; i < bin.size(); ++i) {
            input.bin[i] = bin[i];
            input.ans[i] = ans[i];
        }
        return input;
    }
};

const pc::ScreenBlock* BuiltInBlock(int slot) {
    const appgen::Kit& kit = appgen::kBuiltInKit;
    const pc::ScreenBlock* blocks[] = {kit.generalPage->block, kit.fileNameScreen.block,
                                       kit.menuScreen.block, kit.helpRow.block,
                                       kit.finalScreen.block};
    if (slot < appgen::kFirstSectionSlot) return blocks[slot];
    const auto section = static_cast<std::size_t>(slot - appgen::kFirstSectionSlot);
    return section < kit.sections.size() ? kit.sections[section]->block : nullptr;
}

KitFiles BuiltInFiles() {
    KitFiles files;
    files.toml = appgen::KitToml(appgen::kBuiltInKit);
    for (int slot = 0; slot < appgen::kScreenSlotCount; ++slot) {
        const pc::ScreenBlock* block = BuiltInBlock(slot);
        if (block == nullptr) continue;
        files.bin[static_cast<std::size_t>(slot)] = appgen::WriteBinScreen(*block, "test");
        files.hasBin[static_cast<std::size_t>(slot)] = true;
    }
    return files;
}

appgen::KitStorage& Storage() {
    static appgen::KitStorage storage;
    return storage;
}

// The built-in kit again when a test ends, whatever it used.
struct KitInUse {
    explicit KitInUse(const appgen::Kit& kit) { appgen::UseKit(kit); }
    ~KitInUse() { appgen::UseKit(appgen::kBuiltInKit); }
    KitInUse(const KitInUse&) = delete;
    KitInUse& operator=(const KitInUse&) = delete;
};

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

constexpr std::size_t kSection1 = appgen::kFirstSectionSlot;
constexpr std::size_t kSection6 = appgen::kFirstSectionSlot + 5;

TEST(Kit, TheBuiltInKitReadsBackAsItself) {
    const KitFiles files = BuiltInFiles();
    appgen::KitProblem problem;
    ASSERT_TRUE(appgen::ReadKit(files.Input(), Storage(), problem))
        << appgen::KitProblemText("kit", problem);
    const appgen::Kit& kit = Storage().kit;
    EXPECT_EQ(appgen::KitToml(kit), files.toml);
    EXPECT_EQ(appgen::LargestFormBytes(kit), appgen::kLargestFormBytes);
    ASSERT_EQ(kit.sections.size(), appgen::kBuiltInKit.sections.size());
    for (int slot = 0; slot < appgen::kFirstSectionSlot + 6; ++slot) {
        const pc::ScreenBlock& loaded = Storage().blocks[static_cast<std::size_t>(slot)];
        const pc::ScreenBlock& builtIn = *BuiltInBlock(slot);
        ASSERT_EQ(loaded.rowCount, builtIn.rowCount) << slot;
        EXPECT_TRUE(std::equal(builtIn.cells, builtIn.cells + builtIn.rowCount * pc::kTextRowBytes,
                               loaded.cells))
            << slot;
    }
}

TEST(Kit, TextsTakeEveryCodePage437Glyph) {
    KitFiles files = BuiltInFiles();
    // ó (0xA2), ½ (0xAB), Σ (0xE4), ▒ (0xB1), the last two where the parser once stumbled
    Replace(files.toml, "End of Application", "End \xC3\xB3\xC2\xBD\xCE\xA3\xE2\x96\x92");
    appgen::KitProblem problem;
    ASSERT_TRUE(appgen::ReadKit(files.Input(), Storage(), problem))
        << appgen::KitProblemText("kit", problem);
    EXPECT_EQ(Storage().kit.endTexts[1], "End \xA2\xAB\xE4\xB1\n");
}

struct HostileCase {
    const char* name;
    std::function<void(KitFiles&)> change;
    const char* file;  // the file the refusal names
    const char* place; // the start of its place
    const char* what;  // a part of the reason
};

void SetByte(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
}

// kit.toml with its first `from` made `to`.
std::function<void(KitFiles&)> TomlEdit(std::string from, std::string to) {
    return [from, to](KitFiles& f) { Replace(f.toml, from, to); };
}

// The help row's .bin replaced by an .ans of these bytes.
std::function<void(KitFiles&)> HelpRowAsAns(std::string ans) {
    return [ans](KitFiles& f) {
        f.hasBin[appgen::kHelpRowSlot] = false;
        f.hasAns[appgen::kHelpRowSlot] = true;
        f.ans[appgen::kHelpRowSlot].assign(ans.begin(), ans.end());
    };
}

const std::vector<HostileCase>& HostileCases() {
    static const std::vector<HostileCase> cases = {
        {"field off the screen",
         TomlEdit("{ column = 65, row = 8, length = 6,", "{ column = 65, row = 8, length = 16,"),
         "kit.toml", "line ", "runs off the screen"},
        {"field at column 1, its margin off the screen",
         TomlEdit("{ column = 16, row = 7,", "{ column = 1, row = 7,"), "kit.toml", "line 15",
         "not within 2-79"},
        {"overlapping fields", TomlEdit("{ column = 16, row = 8,", "{ column = 30, row = 7,"),
         "kit.toml", "line 16", "overlaps the field of line 15"},
        {"margins touching count as overlap",
         TomlEdit("{ column = 51, row = 7,", "{ column = 37, row = 7,"), "kit.toml", "line 25",
         "overlaps"},
        {"field off its block's rows",
         TomlEdit("{ column = 7, row = 8, length = 25, label = \"Draw",
                  "{ column = 7, row = 3, length = 25, label = \"Draw"),
         "kit.toml", "line ", "lies off its page's block (rows 5-18"},
        {"block taller than the screen",
         [](KitFiles& f) {
             Replace(
                 f.toml,
                 "first_row = 4\nfields = [\n  { column = 7, row = 8, length = 25, label = \"Draw",
                 "first_row = 9\nfields = [\n  { column = 7, row = 10, length = 25, label = "
                 "\"Draw");
         },
         "kit.toml", "line ", "reaches 0-based row 22"},
        {"a .bin of 23 rows",
         [](KitFiles& f) {
             std::vector<std::uint8_t> rows(23 * 160, 0x07);
             f.bin[0] = rows;
         },
         "base.bin", "byte 3520", "23 rows"},
        {"missing screen", [](KitFiles& f) { f.hasBin[kSection6] = false; }, "section6.bin", "",
         "missing"},
        {"extra screen",
         [](KitFiles& f) {
             f.hasBin[kSection6 + 1] = true;
             f.bin[kSection6 + 1] = f.bin[kSection6];
         },
         "section7.bin", "", "an extra screen: kit.toml gives 6 sections"},
        {"both formats",
         [](KitFiles& f) {
             f.hasAns[kSection1] = true;
             f.ans[kSection1] = {'A'};
         },
         "section1.bin", "", "beside section1.ans"},
        {".bin of the wrong width",
         [](KitFiles& f) { f.bin[1].erase(f.bin[1].begin(), f.bin[1].begin() + 2); },
         "file_name.bin", "", ""},
        {".bin whose SAUCE gives 160 columns",
         [](KitFiles& f) { SetByte(f.bin[1], f.bin[1].size() - 128 + 95, 80); }, "file_name.bin",
         "byte ", "160 columns"},
        {"lying SAUCE size",
         [](KitFiles& f) { SetByte(f.bin[1], f.bin[1].size() - 128 + 90, 0x11); }, "file_name.bin",
         "byte 2331", "the SAUCE record gives"},
        {"blink bit in a .bin", [](KitFiles& f) { SetByte(f.bin[2], 160 * 3 + 2 * 5 + 1, 0x87); },
         "menu.bin", "row 3, column 5 (byte 491)", "attribute bit 7"},
        {"blink in an .ans", HelpRowAsAns("ab\x1b[5mc"), "edit_help_row.ans",
         "row 0, column 2 (byte 6)", "attribute bit 7"},
        {"unknown escape in an .ans", HelpRowAsAns("ab\x1b[1;255;0;0tc"), "edit_help_row.ans",
         "byte 2", "escape sequence"},
        {"an .ans drawing below row 21", HelpRowAsAns("\x1b[23;1Hx"), "edit_help_row.ans",
         "row 22, column 0 (byte 7)", "below row 21"},
        {"TOML syntax", TomlEdit("first_row = 20", "first_row = = 20"), "kit.toml", "line 38", ""},
        {"a letter where a blank may stand", TomlEdit("first_row = 20", "first_row = 20 \xC3\xA9"),
         "kit.toml", "line 38", ""},
        {"a private-use character", TomlEdit("End of Application", "End \xF3\xB0\x82\xA9"),
         "kit.toml", "line 62", "private-use"},
        {"misspelt key", TomlEdit("first_row = 20", "firstrow = 20"), "kit.toml", "line 38",
         "unknown key `firstrow`"},
        {"label widths differ", TomlEdit("\"Real Name: \"", "\"Real Name:\""), "kit.toml",
         "line 16", "the page's first is 11"},
        {"menu items of two widths",
         TomlEdit("\"      Ansi Artist Application      \"", "\"Ansi\""), "kit.toml", "line 43",
         "one width"},
        {"ten sections",
         [](KitFiles& f) {
             const std::size_t at = f.toml.find("[[section]]");
             f.toml +=
                 f.toml.substr(at) + f.toml.substr(at, f.toml.find("[[section]]", at + 1) - at);
             for (std::size_t i = kSection6 + 1; i < appgen::kScreenSlotCount; ++i) {
                 f.hasBin[i] = true;
                 f.bin[i] = f.bin[kSection1];
             }
         },
         "kit.toml", "line ", "holds 13 entries, not 1-9"},
        {"a glyph outside code page 437", TomlEdit("End of Application", "End \xE2\x82\xAC"),
         "kit.toml", "line ", "outside code page 437"},
        {"a control character in a label", TomlEdit("\"Alias:     \"", "\"Alias:\\n    \""),
         "kit.toml", "line 15", "control character"},
        {"a section's title given twice",
         TomlEdit("\xE2\x94\x80 VGA Applicaiton", "\xE2\x94\x80 Ansi Application"), "kit.toml",
         "line ", "another section's"},
    };
    return cases;
}

TEST(Kit, HostileKitsAreRefusedWithTheirPlaceAndReason) {
    for (const HostileCase& test : HostileCases()) {
        SCOPED_TRACE(test.name);
        KitFiles files = BuiltInFiles();
        test.change(files);
        appgen::KitProblem problem;
        EXPECT_FALSE(appgen::ReadKit(files.Input(), Storage(), problem));
        EXPECT_EQ(problem.file, test.file);
        EXPECT_TRUE(problem.place.starts_with(test.place)) << problem.place;
        EXPECT_NE(problem.what.find(test.what), std::string::npos) << problem.what;
        EXPECT_FALSE(problem.what.empty());
    }
}

struct AnsCase {
    const char* name;
    std::string ans;
    int rows;
    std::vector<std::array<int, 4>> cells; // row, column, character, attribute
};

TEST(Kit, AnsScreensAreDrawnAsAConsoleDrawsThem) {
    const std::vector<AnsCase> cases = {
        {"text and CR LF", "AB\r\nC", 2, {{0, 0, 'A', 0x07}, {0, 1, 'B', 0x07}, {1, 0, 'C', 0x07}}},
        {"bold, colours, reverse, reset",
         "\x1b[1;31;44mX\x1b[0;7mY\x1b[mZ",
         1,
         {{0, 0, 'X', 0x1C}, {0, 1, 'Y', 0x70}, {0, 2, 'Z', 0x07}}},
        {"cursor position and moves",
         "\x1b[3;10Ha\x1b[2Db\x1b[Ac",
         3,
         {{2, 9, 'a', 0x07}, {2, 8, 'b', 0x07}, {1, 9, 'c', 0x07}}},
        {"column 80 wraps once, CR LF after it adds no row",
         std::string(80, '-') + "\r\nq",
         2,
         {{0, 79, '-', 0x07}, {1, 0, 'q', 0x07}}},
        {"a write past column 80 wraps",
         std::string(81, '='),
         2,
         {{1, 0, '=', 0x07}, {1, 1, ' ', 0x07}}},
        {"SUB ends the drawing",
         "a\x1a"
         "b",
         1,
         {{0, 0, 'a', 0x07}, {0, 1, ' ', 0x07}}},
        {"private modes pass", "\x1b[?7ha", 1, {{0, 0, 'a', 0x07}}},
    };
    for (const AnsCase& test : cases) {
        SCOPED_TRACE(test.name);
        appgen::BlockCells block;
        appgen::FileProblem problem;
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(test.ans.data()), test.ans.size());
        ASSERT_TRUE(appgen::ReadAnsScreen(bytes, block, problem)) << problem.place << problem.what;
        EXPECT_EQ(block.rowCount, test.rows);
        for (const auto& [row, column, character, attribute] : test.cells) {
            const auto at = static_cast<std::size_t>(row * 160 + column * 2);
            EXPECT_EQ(block.cells[at], character) << row << "," << column;
            EXPECT_EQ(block.cells[at + 1], attribute) << row << "," << column;
        }
    }
}

// SGR colour numbers run black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

TEST(Kit, AnsWithSauceMatchesTheSameBin) {
    // The help row drawn as an .ans with a SAUCE record gives the cells of the .bin.
    const pc::ScreenBlock& help = *appgen::kBuiltInKit.helpRow.block;
    std::string ans;
    for (int column = 0; column < 80; ++column) {
        const std::uint8_t attribute = help.cells[column * 2 + 1];
        const int foreground = attribute & 7, background = (attribute >> 4) & 7;
        ans += "\x1b[0;" + std::string((attribute & 8) != 0 ? "1;" : "") +
               std::to_string(30 + kAnsiOfPc[foreground]) + ";" +
               std::to_string(40 + kAnsiOfPc[background]) + "m";
        ans += static_cast<char>(help.cells[column * 2]);
    }
    std::vector<std::uint8_t> file(ans.begin(), ans.end());
    file.push_back(appgen::kSub);
    std::vector<std::uint8_t> sauce = appgen::WriteBinScreen(help, "help");
    sauce.erase(sauce.begin(), sauce.end() - 128);
    const auto size = static_cast<std::uint32_t>(ans.size());
    for (int i = 0; i < 4; ++i)
        sauce[90 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    sauce[94] = 1; // character
    sauce[95] = 1; // ANSI
    sauce[96] = 80;
    sauce[97] = 0;
    file.insert(file.end(), sauce.begin(), sauce.end());
    appgen::BlockCells block;
    appgen::FileProblem problem;
    ASSERT_TRUE(appgen::ReadAnsScreen(file, block, problem)) << problem.place << problem.what;
    ASSERT_EQ(block.rowCount, 1);
    EXPECT_TRUE(std::equal(help.cells, help.cells + 160, block.cells.begin()));
}

void WriteFolder(const TempFolder& folder, const KitFiles& files) {
    std::ofstream(folder.file("kit.toml"), std::ios::binary) << files.toml;
    for (std::size_t i = 0; i < appgen::kScreenSlotCount; ++i) {
        if (!files.hasBin[i]) continue;
        std::ofstream out(folder.file(std::string(appgen::kScreenNames[i]) + ".bin"),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(files.bin[i].data()),
                  static_cast<std::streamsize>(files.bin[i].size()));
    }
}

struct FolderCase {
    const char* name;
    std::function<void(const TempFolder&)> spoil;
    const char* file; // the file refused, or nullptr: the folder loads
    const char* what;
};

TEST(Kit, FolderFilesAreRegularSmallAndNoLinks) {
    const std::vector<FolderCase> cases = {
        {"as exported", [](const TempFolder&) {}, nullptr, ""},
        {"a file over 1 MiB",
         [](const TempFolder& folder) {
             std::ofstream(folder.file("menu.bin"), std::ios::binary)
                 << std::string(appgen::kMaxKitFileBytes + 1, '\x07');
         },
         "menu.bin", "at most 1 MiB"},
        {"a link in the folder",
         [](const TempFolder& folder) {
             ASSERT_EQ(unlink(folder.file("base.bin").c_str()), 0);
             ASSERT_EQ(symlink(folder.file("menu.bin").c_str(), folder.file("base.bin").c_str()),
                       0);
         },
         "base.bin", "symbolic link"},
        {"a folder in a screen's name",
         [](const TempFolder& folder) {
             ASSERT_EQ(unlink(folder.file("menu.bin").c_str()), 0);
             ASSERT_EQ(mkdir(folder.file("menu.bin").c_str(), 0700), 0);
         },
         "menu.bin", "not a regular file"},
        {"no kit.toml",
         [](const TempFolder& folder) { ASSERT_EQ(unlink(folder.file("kit.toml").c_str()), 0); },
         "kit.toml", "missing"},
    };
    const KitFiles files = BuiltInFiles();
    for (const FolderCase& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        WriteFolder(folder, files);
        test.spoil(folder);
        appgen::KitProblem problem;
        const bool loaded = appgen::LoadKitFolder(folder.path().c_str(), Storage(), problem);
        EXPECT_EQ(loaded, test.file == nullptr) << appgen::KitProblemText(folder.path(), problem);
        if (test.file == nullptr) continue;
        EXPECT_EQ(problem.file, test.file);
        EXPECT_NE(problem.what.find(test.what), std::string::npos) << problem.what;
    }
}

// File name, every general field and every section's fields typed, then Leave.
std::vector<KeyScript> WholeRunStages() {
    std::vector<KeyScript> stages;
    KeyScript script;
    script.type("KITRUN").enter();
    stages.push_back(script);
    for (int field = 0; field < 20; ++field) script.type(std::string(1, char('a' + field))).enter();
    stages.push_back(script);
    for (int item = 0; item < 6; ++item) {
        script.ext(kDown, item).enter();
        stages.push_back(script);
        for (int field = 0; field < SectionFieldCount(item); ++field)
            script.type(std::string(1, char('A' + item)) + std::to_string(field)).enter();
        stages.push_back(script);
    }
    script.ext(kDown, 6).enter();
    stages.push_back(script);
    script.type("x");
    stages.push_back(script);
    return stages;
}

TEST(Kit, AWholeRunOnTheExportedKitIsTheBuiltInRun) {
    TempFolder kitFolder;
    ASSERT_EQ(appgen::ExportKit(appgen::kBuiltInKit, kitFolder.path().c_str()), "");
    appgen::KitProblem problem;
    ASSERT_TRUE(appgen::LoadKitFolder(kitFolder.path().c_str(), Storage(), problem))
        << appgen::KitProblemText(kitFolder.path(), problem);
    for (const KeyScript& stage : WholeRunStages()) {
        SCOPED_TRACE(stage.keys.size());
        TempFolder builtInRun, kitRun;
        const RunResult builtIn = RunAppgen(stage, builtInRun.fd());
        RunResult loaded;
        {
            const KitInUse use(Storage().kit);
            loaded = RunAppgen(stage, kitRun.fd());
        }
        auto builtInCells = builtIn.machine->text.cells;
        auto loadedCells = loaded.machine->text.cells;
        if (builtIn.finished) {
            // The banner's "Saved as PATH" names each run's own folder.
            EXPECT_EQ(RowText(*builtIn.machine, 3, 0, 9), "Saved as ");
            EXPECT_EQ(RowText(*loaded.machine, 3, 0, 9), "Saved as ");
            std::fill_n(builtInCells.begin() + 3 * pc::kTextRowBytes, pc::kTextRowBytes, 0);
            std::fill_n(loadedCells.begin() + 3 * pc::kTextRowBytes, pc::kTextRowBytes, 0);
        }
        const auto differ =
            std::mismatch(builtInCells.begin(), builtInCells.end(), loadedCells.begin());
        EXPECT_EQ(differ.first, builtInCells.end())
            << "cell " << (differ.first - builtInCells.begin()) / 2;
        EXPECT_EQ(builtIn.machine->text.cursorColumn, loaded.machine->text.cursorColumn);
        EXPECT_EQ(builtIn.machine->text.cursorRow, loaded.machine->text.cursorRow);
        EXPECT_EQ(builtIn.finished, loaded.finished);
        EXPECT_EQ(builtIn.status, loaded.status);
        if (!builtIn.finished) continue;
        const std::vector<std::uint8_t> form = ReadFile(builtInRun.file("KITRUN"));
        EXPECT_EQ(form.size(), appgen::kLargestFormBytes);
        EXPECT_EQ(ReadFile(kitRun.file("KITRUN")), form);
    }
}

} // namespace

namespace {

// A form line: label, the answer's typed cells, the untouched rest as 0, CR LF.
std::string FormLine(std::string_view label, std::string_view typed, std::size_t length) {
    std::string line(label);
    line += typed;
    line.append(length - typed.size(), '\0');
    return line + "\r\n";
}

// examples/kits/lantern/kit.toml, answered field by field, sections in the order Artist, Sysop.
std::string LanternForm() {
    return std::string(
               "=== The Lantern BBS ===\r\nNew user questionnaire\r\n\r\n-- About you --\r\n") +
           FormLine("Handle:    ", "Jo", 20) + FormLine("Real name: ", "Jo Smith", 30) +
           FormLine("City:      ", "Leeds", 25) + FormLine("Phone:     ", "555 0100", 14) +
           FormLine("Found us:  ", "a friend", 40) + "\r\n-- Artist --\r\n" +
           FormLine("Editor: ", "PabloDraw", 20) + FormLine("Groups: ", "none yet", 30) +
           "\r\n-- Sysop --\r\n" + FormLine("Board:    ", "The Attic", 25) +
           FormLine("Software: ", "Mystic", 20) + FormLine("Nodes:    ", "2", 2) +
           "\r\n=== end ===\r\n";
}

KeyScript LanternRun() {
    KeyScript keys;
    keys.type("LANTERN.TXT").enter();
    for (const char* answer : {"Jo", "Jo Smith", "Leeds", "555 0100", "a friend"})
        keys.type(answer).enter();
    keys.ext(kDown, 1).enter(); // Artist
    for (const char* answer : {"PabloDraw", "none yet", "swordfish"}) keys.type(answer).enter();
    keys.enter(); // the bar is back on Sysop
    for (const char* answer : {"The Attic", "Mystic", "2"}) keys.type(answer).enter();
    return keys.ext(kDown, 2).enter().type("x");
}

TEST(Kit, TheLanternKitsRunSavesTheFormItDefines) {
    appgen::KitProblem problem;
    const std::string kitFolder = std::string(TAVIK_SOURCE_DIR) + "/examples/kits/lantern";
    ASSERT_TRUE(appgen::LoadKitFolder(kitFolder.c_str(), Storage(), problem))
        << appgen::KitProblemText(kitFolder, problem);
    TempFolder folder;
    const KitInUse use(Storage().kit);
    const RunResult run = RunAppgen(LanternRun(), folder.fd());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, appgen::kExitFinished);
    const std::vector<std::uint8_t> form = ReadFile(folder.file("LANTERN.TXT"));
    const std::string expected = LanternForm();
    EXPECT_EQ(std::string(form.begin(), form.end()), expected);
    EXPECT_EQ(RowText(*run.machine, 0, 0, 29), "The Lantern BBS questionnaire");
    EXPECT_EQ(RowText(*run.machine, 1, 0, 22), "Thank you for calling.");
    EXPECT_EQ(RowText(*run.machine, 3, 0, 9), "Saved as ");
    // Its forms read with it, and only with it.
    const appgen::FormLayout layout = appgen::CheckForm(form);
    EXPECT_EQ(layout.failedLine, 0) << layout.why;
    EXPECT_EQ(layout.sectionCount, 3);
    appgen::UseKit(appgen::kBuiltInKit);
    EXPECT_EQ(appgen::CheckForm(form).failedLine, 1);
}

} // namespace
