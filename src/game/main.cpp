// zeplo: the program. Parses its options, then runs start-up, play mode and shut-down.
#include "game/options.h"
#include "game/program.h"
#include "platform/cli/command_line.h"

namespace {

int run(CliArgs args) {
    GameOptions options = game_parse_options(args);
    if (!options.host.data_dir) {
        options.host.data_dir = game_default_data_dir(".", ZEPLO_BUILD_DATA_DIR, ZEPLO_INSTALL_DATA_DIR);
    }
    return game_run(options);
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo", game_options_help()}, argc, argv, run); }
