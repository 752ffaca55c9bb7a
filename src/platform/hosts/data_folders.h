#pragma once
// Where a program finds the data it ships, and the player's own folder beside it, when no --data names a
// folder. Nothing here is compiled in from the build: an installed program finds its data wherever it lies.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folder of the data that the program NAME ships, found from its executable: for a program of the build
// tree, the folder that the file NAME-data-dir beside the executable names (its first line, relative to that
// file's folder); else the first of ../share/NAME and ../share/games/NAME from the executable's folder that is
// a folder, else the first of them.
std::filesystem::path pc_shipped_data_dir_beside(const std::filesystem::path& executable, std::string_view name);
// The same for the running program (/proc/self/exe, links resolved).
std::filesystem::path pc_shipped_data_dir(std::string_view name);

// The player's own folder for NAME: XDG_DATA_HOME/NAME when XDG_DATA_HOME is an absolute path, else
// HOME/.local/share/NAME; nothing without an absolute home. Either may be null (unset).
std::optional<std::filesystem::path> pc_player_data_dir_of(const char* xdg_data_home, const char* home,
                                                           std::string_view name);
// The same from the environment; without HOME, the home of the user's entry in the password file.
std::optional<std::filesystem::path> pc_player_data_dir(std::string_view name);

// A path as the player reads it: one under HOME begins with "~/".
std::string pc_path_for_player(const std::filesystem::path& path);
