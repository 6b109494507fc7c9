// The host registry on a table of made-up hosts: the joined option table (an option two
// hosts offer once, as the first one's), the help lines by place, one choice per run, the
// "choose one of" message, and the order in which hosts are opened when none was chosen.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_host.h"
#include "platform/kit/host_registry.h"

namespace pc {
namespace {

// What the made-up hosts were asked, and what they answer.
struct Log {
    std::string read;   // "NAME=VALUE;" per option each host read
    std::string opened; // the nouns of the hosts asked to open, in order
    bool displayThere = false;
    bool terminalOpens = true;
};
Log logged;

constexpr HostOption kScreenOptions[] = {
    {"screen", false, true, {HelpPlace::First, "  --screen\n"}},
    {"shared", true, false, {HelpPlace::Charset, "  --shared\n"}},
};
constexpr HostOption kPictureOptions[] = {
    {"picture", false, true, {HelpPlace::First, "  --picture\n"}},
    {"big", false, true, {HelpPlace::First, "  --big\n"}},
};
constexpr HostOption kLineOptions[] = {
    kScreenOptions[1],
    {"dial", true, true, {HelpPlace::Hosts, "  --dial\n"}},
};

std::string_view Read(std::string_view noun, std::span<const HostOption> options, std::size_t index,
                      std::string_view value) {
    logged.read +=
        std::string(noun) + ":" + std::string(options[index].name) + "=" + std::string(value) + ";";
    return value == "bad" ? "a bad value" : "";
}

std::unique_ptr<Host> Open(std::string_view noun, bool opens, std::string& error) {
    logged.opened += std::string(noun) + ";";
    if (opens) return std::make_unique<HeadlessHost>(AT_FDCWD);
    error = std::string(noun) + " cannot open";
    return nullptr;
}

const HostEntry kScreen = {
    .noun = "screen",
    .offers =
        {{{.served = true, .automatic = true, .options = kScreenOptions, .choiceWords = "--screen"},
          {}}},
    .readOption =
        [](ProgramId, std::size_t index, std::string_view value) {
            return Read("screen", kScreenOptions, index, value);
        },
    .checkOptions = nullptr,
    .canServe = [] { return true; },
    .open = [](const HostProgram&,
               std::string& error) { return Open("screen", logged.terminalOpens, error); },
};
const HostEntry kPicture = {
    .noun = "picture",
    .offers = {{{.served = true,
                 .automatic = true,
                 .options = kPictureOptions,
                 .keysHelp = "  F11 big\n",
                 .choiceWords = "--picture"},
                {}}},
    .readOption = nullptr,
    .checkOptions = nullptr,
    .canServe = [] { return logged.displayThere; },
    .open = [](const HostProgram&, std::string& error) { return Open("picture", false, error); },
};
const HostEntry kLine = {
    .noun = "line",
    .offers = {{{.served = true,
                 .options = kLineOptions,
                 .choiceWords = "the line modes",
                 .choiceIsGroup = true},
                {}}},
    .readOption = [](ProgramId, std::size_t index,
                     std::string_view value) { return Read("line", kLineOptions, index, value); },
    .checkOptions = [](ProgramId, bool chosen) -> std::string_view {
        return chosen ? "" : "the line was not chosen";
    },
    .canServe = [] { return true; },
    .open = [](const HostProgram&, std::string& error) { return Open("line", true, error); },
};

constexpr const HostEntry* kHosts[] = {&kPicture, &kScreen, &kLine};
constexpr HostProgram kProgram = {ProgramId::Appgen, "test", 1};
constexpr cli::Option kOwn[] = {{1, "help", 'h', false}, {2, "still", 0, true}};
constexpr HelpLine kOwnHelp[] = {{HelpPlace::Colour, "  --colour\n"},
                                 {HelpPlace::Still, "  --still\n"}};

int IdOf(const OptionTable& table, std::string_view name) {
    for (const cli::Option& option : table.View())
        if (option.name == name) return option.id;
    return -1;
}

TEST(HostRegistry, OptionTableHoldsOwnThenHostsAndASharedOptionOnce) {
    OptionTable table;
    BuildOptionTable(kHosts, ProgramId::Appgen, kOwn, table);
    std::string names;
    for (const cli::Option& option : table.View()) names += std::string(option.name) + " ";
    EXPECT_EQ(names, "help still picture big screen shared dial ");
    EXPECT_EQ(IdOf(table, "help"), 1);
    // host 1 (screen) option 1
    EXPECT_EQ(IdOf(table, "shared"), kFirstHostOptionId + static_cast<int>(kMaxHostOptions) + 1);
    BuildOptionTable(kHosts, ProgramId::Adintro, kOwn, table);
    EXPECT_EQ(table.count, 2u) << "no host serves the other program";
}

TEST(HostRegistry, HelpListsLinesByPlaceOwnFirstAndSharedOnce) {
    const std::string help =
        HelpText(kHosts, ProgramId::Appgen, "Head\n", kOwnHelp, "Keys:\n", "Tail\n");
    EXPECT_EQ(help, "Head\n"
                    "  --picture\n  --big\n  --screen\n" // First, in host order
                    "  --colour\n"                       // Colour: own
                    "  --shared\n"                       // Charset: once for two hosts
                    "  --dial\n"                         // Hosts
                    "  --still\n"                        // Still: own
                    "Keys:\n  F11 big\nTail\n");
}

TEST(HostRegistry, OptionsChooseOneHostAndGoToTheHostThatOffersThemFirst) {
    OptionTable table;
    BuildOptionTable(kHosts, ProgramId::Appgen, kOwn, table);
    struct Step {
        std::string_view name;
        std::string_view value;
        std::string_view error;
        bool conflict;
        int chosenAfter;
    };
    const Step kSteps[] = {
        {"shared", "x", "", false, kNoHostChosen}, // read by the screen, chooses nothing
        {"big", "", "", false, 0},                 // the picture, no reader of its own
        {"picture", "", "", false, 0},             // the same host again
        {"screen", "", "", true, 0},               // another host
        {"dial", "bad", "", true, 0},              // a conflict first: not read
    };
    int chosen = kNoHostChosen;
    logged = {};
    for (const Step& step : kSteps) {
        SCOPED_TRACE(std::string(step.name));
        bool conflict = false;
        const std::string error = ReadHostOption(kHosts, ProgramId::Appgen, IdOf(table, step.name),
                                                 step.value, chosen, conflict);
        EXPECT_EQ(conflict, step.conflict);
        EXPECT_EQ(error, step.error);
        EXPECT_EQ(chosen, step.chosenAfter);
    }
    EXPECT_EQ(logged.read, "screen:shared=x;");
    chosen = kNoHostChosen;
    bool conflict = false;
    EXPECT_EQ(
        ReadHostOption(kHosts, ProgramId::Appgen, IdOf(table, "dial"), "bad", chosen, conflict),
        "a bad value, not 'bad'"); // the registry names the refused value
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(CheckHostOptions(kHosts, ProgramId::Appgen, 2), "");
    EXPECT_EQ(CheckHostOptions(kHosts, ProgramId::Appgen, 0), "the line was not chosen");
    EXPECT_TRUE(Choose(chosen, 2));
    EXPECT_FALSE(Choose(chosen, kOwnHostChosen));
}

TEST(HostRegistry, ChoiceMessageNamesSingleOptionsOwnThenGroups) {
    EXPECT_EQ(ChoiceMessage(kHosts, ProgramId::Appgen, "--still"),
              "choose one of --picture, --screen, --still and the line modes");
    constexpr const HostEntry* kTwo[] = {&kPicture, &kScreen};
    EXPECT_EQ(ChoiceMessage(kTwo, ProgramId::Appgen, "--still"),
              "choose one of --picture, --screen and --still");
}

TEST(HostRegistry, OpensTheChosenHostOrTheAutomaticOnesInOrder) {
    struct Case {
        int chosen;
        bool displayThere;
        bool terminalOpens;
        std::string_view opened;
        bool open;
        std::size_t failures;
    };
    const Case kCases[] = {
        {kNoHostChosen, false, true, "screen;", true, 0},        // no display: picture skipped
        {kNoHostChosen, true, true, "picture;screen;", true, 1}, // falls back, quietly
        {kNoHostChosen, true, false, "picture;screen;", false, 2},
        {kNoHostChosen, false, false, "screen;", false, 1}, // the last is tried all the same
        {0, false, true, "picture;", false, 1},             // chosen: tried whatever is there
        {2, false, true, "line;", true, 0},                 // never tried unless chosen
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "chosen " << c.chosen << ", display " << c.displayThere
                                        << ", terminal opens " << c.terminalOpens);
        logged = {};
        logged.displayThere = c.displayThere;
        logged.terminalOpens = c.terminalOpens;
        HostFailures failures;
        const std::unique_ptr<Host> host = OpenChosenHost(kHosts, kProgram, c.chosen, failures);
        EXPECT_EQ(logged.opened, c.opened);
        EXPECT_EQ(host != nullptr, c.open);
        ASSERT_EQ(failures.count, c.failures);
        if (c.failures > 0) {
            EXPECT_EQ(failures.failures[0].reason,
                      std::string(failures.failures[0].noun) + " cannot open");
        }
    }
}

} // namespace
} // namespace pc
