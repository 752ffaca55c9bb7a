// Saves a store whose every byte is VALUE through the game's own save into DIR's zeplo.stg, or into the stage
// pack PACK when one is given, ROUNDS times over, as whoever runs it: the save tests run it as another user,
// since the file's permissions mean nothing to root, and run two at once. Exits 1 when a save failed.
#include <cstdio>
#include <cstdlib>

#include "game/stage_pack.h"
#include "game/stages.h"
#include "platform/devices/files.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        return 2;
    }
    if (argc == 5) {
        try {
            game_open_stage_pack(argv[4]);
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
    bool saved = true;
    for (int round = std::atoi(argv[3]); round > 0; --round) {
        saved = game_save_stages().has_value() && saved;
    }
    return saved ? 0 : 1;
}
