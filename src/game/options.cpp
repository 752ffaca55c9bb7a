/*
 * Turns the arguments into GameOptions and finds the data for a run that names no folder. Parsing
 * walks the list once, handles the seed and the stage file itself and offers the rest to the
 * host's parser; the errors of both leave as CliUsageError, so the caller has one type to catch.
 * When parsing leaves the data folder unset, game_use_shipped_data fills in both folders and then
 * checks the files.
 */
#include "game/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <system_error>
#include <vector>

#include "game/ending.h"
#include "game/songs.h"
#include "game/stages.h"
#include "platform/devices/files.h"
#include "platform/hosts/data_folders.h"

namespace {

constexpr std::string_view PROGRAM_NAME = "zeplo";

// The value of `name` at args[i]: after '=' in the same argument, or the next argument. Sets `used`.
std::string_view value_of(std::span<const std::string_view> args, std::size_t i, std::string_view name,
                          std::string_view needs, std::size_t& used) {
    const std::string_view arg = args[i];
    // Relies on the caller having matched the name alone or the name plus '=': for "--seed=7" it
    // skips 6 + 1 characters and returns "7", for "--seed=" an empty text.
    if (arg.size() > name.size()) {
        used = 1;
        return arg.substr(name.size() + 1);
    }
    if (i + 1 >= args.size()) throw CliUsageError{std::string(name) + " needs " + std::string(needs)};
    used = 2;
    // Taken as it stands, even when it looks like an option: "--stages --seed" names a file called
    // --seed.
    return args[i + 1];
}

}  // namespace

GameOptions game_parse_options(std::span<const std::string_view> args) {
    GameOptions options;
    // No step here: each branch moves i by the number of arguments it used.
    for (std::size_t i = 0; i < args.size();) {
        const std::string_view arg = args[i];
        if (arg == "--seed" || arg.starts_with("--seed=")) {
            std::size_t used = 0;
            const std::string_view text = value_of(args, i, "--seed", "a number from 0 to 65535", used);
            unsigned value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // For an unsigned value from_chars takes no sign or leading space, so "", "-1" and
            // "+5" give an error; "12x" fails the end test and 70000 the range test.
            if (error != std::errc{} || end != text.data() + text.size() || value > 0xFFFF) {
                throw CliUsageError{"--seed needs a number from 0 to 65535, not " + cli_quoted(text)};
            }
            options.seed = static_cast<std::uint16_t>(value);
            i += used;
        } else if (arg == "--stages" || arg.starts_with("--stages=")) {
            std::size_t used = 0;
            const std::string_view file = value_of(args, i, "--stages", "a stage file or stage source", used);
            if (file.empty()) throw CliUsageError{"--stages needs a stage file or stage source"};
            options.stages = std::filesystem::path(file);
            i += used;
        } else {
            int used = 0;
            try {
                // Gets the rest of the list, so a value in the next argument is within reach; 0
                // means the argument is not a host option.
                used = pc_parse_host_option(args.subspan(i), options.host);
            } catch (const HostOptionError& error) {
                throw CliUsageError{error.message};
            }
            if (used == 0 && cli_is_option(arg)) throw cli_unknown_option(arg);
            if (used == 0)
                throw CliUsageError{"unexpected argument " + cli_quoted(arg) + "; the game takes options only"};
            i += static_cast<std::size_t>(used);
        }
    }
    try {
        // Checked after the loop, when the host options are complete whatever their order.
        pc_check_host_options(options.host);
    } catch (const HostOptionError& error) {
        throw CliUsageError{error.message};
    }
    return options;
}

std::string game_options_help() {
    std::string text =
        "Usage: zeplo [OPTION]...\n"
        "A picture-logic puzzle: fill the 11 x 11 board so that every row and column shows its clues.\n"
        "\n"
        "  --seed N          start the random stages and songs from N (0..65535) instead of the clock\n"
        "  --stages FILE     play the stage file or stage source FILE instead of zeplo.stg; F2 saves to it\n"
        "  -h, --help        this text\n"
        "  --version         the version\n"
        "\n"
        "host options:\n";
    text += pc_host_options_help();
    text += "\nWithout --data the data files (zeplo.stg, zeplo.gpg, the songs) come from the game's own data folder\n"
            "beside the program, and a file of yours in $XDG_DATA_HOME/zeplo (default ~/.local/share/zeplo) comes\n"
            "first: F2 saves the stages there, never in the game's folder. With --data DIR they come from DIR alone,\n"
            "and F2 saves in DIR.\n";
    return text;
}

std::optional<std::string> game_missing_data_file(const std::filesystem::path& dir) {
    // The order decides which missing file is named: stages, picture, then songs. Empty song
    // entries have no file to look for.
    std::vector<std::string_view> needed{STAGE_FILE_NAME, PICTURE_FILE};
    std::copy_if(SONG_FILES.begin(), SONG_FILES.end(), std::back_inserter(needed),
                 [](std::string_view song) { return !song.empty(); });
    for (const std::string_view name : needed) {
        if (!pc_files_find_in(dir, name)) {
            std::string lower(name);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return lower;
        }
    }
    return std::nullopt;
}

std::optional<std::string> game_use_shipped_data(HostOptions& host) {
    // Both folders are set even when an error line is returned, and a missing file is reported
    // before a missing home.
    host.data_dir = pc_shipped_data_dir(PROGRAM_NAME);
    host.player_dir = pc_player_data_dir(PROGRAM_NAME);
    if (const auto missing = game_missing_data_file(*host.data_dir)) {
        return "cannot find " + *missing + " in the game's data folder " + host.data_dir->string();
    }
    if (!host.player_dir) {
        return "no home folder to keep your stages in: set HOME or XDG_DATA_HOME";
    }
    return std::nullopt;
}
