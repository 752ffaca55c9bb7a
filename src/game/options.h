#pragma once
// The command line of the program zeplo. Main line only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

struct GameOptions {
    HostOptions host;                             // --data lands in host.data_dir
    std::optional<std::uint16_t> seed;            // --seed N (0..65535) instead of the clock
    std::optional<std::filesystem::path> stages;  // --stages FILE instead of the data directory's zeplo.stg
    bool help = false;                            // --help
    bool version = false;                         // --version
};

// Thrown for an unknown option or a missing or bad value; one line for stderr.
struct GameOptionError {
    std::string message;
};

// Parses the arguments after the program name. Throws GameOptionError.
GameOptions game_parse_options(std::span<const std::string_view> args);
// The --help text.
std::string game_options_help();

// Where the data files are when --data is not given: `current` when it holds zeplo.stg or zeplo.gpg (any
// case), else `build` when it holds one of them, else `installed`.
std::filesystem::path game_default_data_dir(const std::filesystem::path& current, const std::filesystem::path& build,
                                            const std::filesystem::path& installed);
