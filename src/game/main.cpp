// zeplo: the program. Parses its options, then runs start-up, play mode and shut-down.
#include "game/options.h"
#include "game/program.h"
#include "platform/cli/command_line.h"

namespace {

int run(CliArgs args) {
    GameOptions options = game_parse_options(args);
    if (!options.host.data_dir) {
#ifdef __EMSCRIPTEN__
        // The page's own storage, which the web host fills from the packed data: the player's folder already.
        options.host.data_dir = ZEPLO_WEB_DATA_DIR;
#else
        if (const auto problem = game_use_shipped_data(options.host)) {
            cli_print_error(*problem);
            return 1;
        }
#endif
    }
    return game_run(options);
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo", game_options_help()}, argc, argv, run); }
