// Where a program without --data finds the data it ships, and the player's own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/hosts/data_folders.h"

namespace {

namespace fs = std::filesystem;

// One directory tree to build and the data folder the lookup must choose in it.
struct Layout {
    const char* name;
    std::vector<const char*> folders;  // made under the root
    const char* marker;                // the first line of bin/game-data-dir, or nullptr for none
    const char* found;                 // under the root
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as raw bytes, pointers included.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class ShippedDataDir : public ::testing::TestWithParam<Layout> {};

TEST_P(ShippedDataDir, IsFoundFromTheExecutable) {
    const Layout& layout = GetParam();
    // The process id and the case name keep test processes running side by side out of each
    // other's trees.
    const fs::path root =
        fs::path(::testing::TempDir()) / ("zeplo-data-folders-" + std::to_string(::getpid()) + "-" + layout.name);
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    for (const char* folder : layout.folders) fs::create_directories(root / folder);
    // The stream is a temporary, so the marker is written out and closed at the end of this
    // statement, before the lookup reads it.
    if (layout.marker != nullptr) std::ofstream(root / "bin/game-data-dir") << layout.marker << "\n";
    // The executable itself is never created; its path alone is enough. Normalizing turns a
    // marker's bin/../data into data, so that the paths compare equal.
    EXPECT_EQ(pc_shipped_data_dir_beside(root / "bin/game", "game").lexically_normal(), root / layout.found);
    fs::remove_all(root);
}

// The extra folders are decoys: share/game wins over share/games/game, bin/share/game shows that
// the search starts beside bin and not in it, and the marker wins even where share/game exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShippedDataDir,
    ::testing::Values(
        Layout{"Installed", {"share/game", "share/games/game"}, nullptr, "share/game"},
        Layout{"InstalledAsDebianGames", {"share/games/game", "bin/share/game"}, nullptr, "share/games/game"},
        Layout{"NothingThereNamesTheFirstPlace", {}, nullptr, "share/game"},
        Layout{"BuildTreeMarker", {"share/game", "data"}, "../data", "data"}),
    [](const auto& param_info) { return std::string{param_info.param.name}; });

TEST(PlayerDataDir, FollowsXdgDataHomeElseHome) {
    EXPECT_EQ(pc_player_data_dir_of("/x/data", "/home/p", "game"), fs::path("/x/data/game"));
    EXPECT_EQ(pc_player_data_dir_of(nullptr, "/home/p", "game"), fs::path("/home/p/.local/share/game"));
    // An empty or relative XDG_DATA_HOME is not one.
    EXPECT_EQ(pc_player_data_dir_of("", "/home/p", "game"), fs::path("/home/p/.local/share/game"));
    EXPECT_EQ(pc_player_data_dir_of("data", "/home/p", "game"), fs::path("/home/p/.local/share/game"));
    // With no absolute path in either variable there is no folder to name, and the caller gets
    // nullopt rather than a path relative to the current directory.
    EXPECT_EQ(pc_player_data_dir_of(nullptr, nullptr, "game"), std::nullopt);
    EXPECT_EQ(pc_player_data_dir_of(nullptr, "home", "game"), std::nullopt);
}

TEST(PlayerDataDir, PathsUnderHomeAreShownWithATilde) {
    const char* home = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string kept = home != nullptr ? home : "";
    ::setenv("HOME", "/home/p/", 1);
    // HOME ends in a slash here, and the shown path must still have exactly one after the tilde.
    EXPECT_EQ(pc_path_for_player("/home/p/.local/share/zeplo/zeplo.stg"), "~/.local/share/zeplo/zeplo.stg");
    EXPECT_EQ(pc_path_for_player("/elsewhere/zeplo.stg"), "/elsewhere/zeplo.stg");
    // /home/px begins with the letters of /home/p but is not under it, so comparing bare prefixes
    // would be wrong.
    EXPECT_EQ(pc_path_for_player("/home/px/zeplo.stg"), "/home/px/zeplo.stg");
    ::setenv("HOME", "/", 1);
    // With the root as home every absolute path would be under it, so nothing is shortened.
    EXPECT_EQ(pc_path_for_player("/zeplo.stg"), "/zeplo.stg");
    ::unsetenv("HOME");
    EXPECT_EQ(pc_path_for_player("/home/p/zeplo.stg"), "/home/p/zeplo.stg");
    if (home != nullptr) ::setenv("HOME", kept.c_str(), 1);
}

}  // namespace
