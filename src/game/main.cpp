// zeplo: the program. Parses its options, then runs start-up, play mode and shut-down.
#include <cstdio>
#include <string_view>
#include <vector>

#include "game/options.h"
#include "game/program.h"
#include "game/version.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    GameOptions options;
    try {
        options = game_parse_options(args);
    } catch (const GameOptionError& error) {
        std::fprintf(stderr, "zeplo: %s (try --help)\n", error.message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(game_options_help().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zeplo %.*s\n", static_cast<int>(game_version().size()), game_version().data());
        return 0;
    }
    if (!options.host.data_dir) {
        options.host.data_dir = game_default_data_dir(".", ZEPLO_BUILD_DATA_DIR, ZEPLO_INSTALL_DATA_DIR);
    }
    return game_run(options);
}
