// The stage file: the loader takes the first 12,100 bytes into the store, and for every stage a board that shows
// its picture solves the clues derived from it.
#include <algorithm>

#include "fuzz_support.h"
#include "game/stages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz_input_file({data, size}, "zeplo.stg").string();
    game_stages_init();
    const std::optional<std::size_t> read = game_load_stages_from(file);
    fuzz_check(read.has_value(), "an existing stage file opens");
    fuzz_check(*read == std::min(size, STAGE_FILE_BYTES), "the load reads 12,100 bytes or the whole shorter file");
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const Stage& cells = game_stage(stage);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::size_t at = static_cast<std::size_t>(stage) * GRID_CELLS + i;
            // Bytes the file does not reach stay 0: the stage is filled there.
            fuzz_check(cells[i] == (at < size ? data[at] : CELL_FILLED), "the store holds the file's bytes");
        }
        current_stage = static_cast<std::int16_t>(stage);
        game_derive_clues();
        game_reset_board();
        for (int c = 0; c < GRID_SIZE; ++c) {
            for (int r = 0; r < GRID_SIZE; ++r) {
                game_set_board_cell(c, r, game_stage_cell(c, r) == CELL_FILLED ? CELL_FILLED : CELL_MARKED);
            }
        }
        fuzz_check(game_check_board(), "the stage's own picture solves its clues");
    }
    return 0;
}
