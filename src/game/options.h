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

// Where the data files are when --data is not given: `current` when it holds zeplo.stg or zeplo.gpg (any
// case), else `build` when it holds one of them, else `installed`.
std::filesystem::path game_default_data_dir(const std::filesystem::path& current, const std::filesystem::path& build,
                                            const std::filesystem::path& installed);
