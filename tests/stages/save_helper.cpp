// Saves a store whose every byte is VALUE through the game's own save into DIR's zeplo.stg, or into the stage
// pack PACK when one is given, as whoever runs it: the save tests run it as another user, since the file's
// permissions mean nothing to root.
#include <cstdio>
#include <cstdlib>

#include "game/stage_pack.h"
#include "game/stages.h"
#include "platform/devices/files.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        return 2;
    }
    if (argc == 4) {
        try {
            game_open_stage_pack(argv[3]);
        } catch (const StagePackError& error) {
            std::fprintf(stderr, "%s\n", error.message.c_str());
            return 3;
        }
    }
    game_stages_init();
    for (current_stage = 0; current_stage < STAGE_COUNT; ++current_stage) {
        game_fill_stage(static_cast<std::uint8_t>(std::atoi(argv[2])));
    }
    pc_files_set_data_dir(argv[1]);
    game_save_stages();
    return 0;
}
