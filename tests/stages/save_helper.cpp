// Saves a store whose every byte is VALUE through the game's own save into DIR's zeplo.stg, as whoever runs it:
// the save tests run it as another user, since the file's permissions mean nothing to root.
#include <cstdlib>

#include "game/stages.h"
#include "platform/devices/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    game_stages_init();
    for (current_stage = 0; current_stage < STAGE_COUNT; ++current_stage) {
        game_fill_stage(static_cast<std::uint8_t>(std::atoi(argv[2])));
    }
    pc_files_set_data_dir(argv[1]);
    game_save_stages();
    return 0;
}
