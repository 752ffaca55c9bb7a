#pragma once
// The command line of the program zeplo. Main line only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/cli/command_line.h"
#include "platform/host.h"

struct GameOptions {
    HostOptions host;                             // --data lands in host.data_dir
    std::optional<std::uint16_t> seed;            // --seed N (0..65535) instead of the clock
    std::optional<std::filesystem::path> stages;  // --stages FILE instead of the data directory's zeplo.stg
};

// Parses the arguments after the program name (--help and --version are the command line's own). Throws
// CliUsageError for an unknown option, a stray argument, a missing or bad value, and a --data that names no
// directory.
GameOptions game_parse_options(std::span<const std::string_view> args);
// The --help text.
std::string game_options_help();

// The data the game ships, for a run without --data: sets the host's data folder to the one found beside the
// program (platform/hosts/data_folders.h) and the player's own folder to $XDG_DATA_HOME/zeplo or
// ~/.local/share/zeplo. Returns the one line to print when that cannot be played: a data folder without one of
// the game's files (the stages, the pictures, a song), or no home for the player's folder.
std::optional<std::string> game_use_shipped_data(HostOptions& host);
// The first of the files the game needs that `dir` lacks (found whatever its case), named in lower case.
std::optional<std::string> game_missing_data_file(const std::filesystem::path& dir);
