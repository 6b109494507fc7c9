// Where a launched run's forms go: the documents folder from XDG_DOCUMENTS_DIR, else from
// user-dirs.dirs as xdg-user-dirs writes it, else the home folder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "appgen/launch.h"

namespace {

TEST(DocumentsFolder, FromTheVariableThenUserDirsThenHome) {
    struct Case {
        const char* variable; // nullptr: unset
        std::string_view userDirs;
        std::string_view folder;
    };
    constexpr std::string_view kWritten = "# This file is written by xdg-user-dirs-update\n"
                                          "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                          "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
    const Case cases[] = {
        {"/data/docs", kWritten, "/data/docs"},   // the environment wins
        {nullptr, kWritten, "/home/q/Dokumente"}, // $HOME/... in the file
        {"", kWritten, "/home/q/Dokumente"},      // an empty variable counts as unset
        {"docs", kWritten, "/home/q/Dokumente"},  // and so does a relative one
        {nullptr, "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "/srv/papers"},
        {nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/home/q/My \"Docs\""},
        {nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "/home/q/B"},
        {nullptr, "  XDG_DOCUMENTS_DIR=\"$HOME/Indented\"", "/home/q/Indented"}, // no line end
        {nullptr, "#XDG_DOCUMENTS_DIR=\"$HOME/Off\"\n", "/home/q"},              // a comment
        {nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Open\n", "/home/q"},                // no closing quote
        {nullptr, "XDG_DOCUMENTS_DIR=\"relative\"\n", "/home/q"},                // neither form
        {nullptr, "XDG_DOCUMENTS_DIRS=\"$HOME/X\"\n", "/home/q"},                // another key
        {nullptr, "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/q"}, // the home folder itself
        {nullptr, "", "/home/q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable == nullptr ? "(unset)" : c.variable) + " | " +
                     std::string(c.userDirs));
        EXPECT_EQ(appgen::DocumentsFolder(c.variable, "/home/q", c.userDirs), c.folder);
    }
    EXPECT_EQ(appgen::DocumentsFolder(nullptr, "", "XDG_DOCUMENTS_DIR=\"$HOME/D\"\n"), "");
}

} // namespace
