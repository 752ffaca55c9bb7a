// The hundred stages the game ships: titled, all different, and in order of rising difficulty.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/solver.h"
#include "game/stage_text.h"
#include "game/stages.h"
#include "picture.h"

namespace {

// Loads the built stage file into the game's stage table and holds it against its text source,
// against itself and against the solver's ratings. Each test first resets the table and then
// requires the full byte count from the load, because a short file leaves the later stages
// entirely filled and the checks would run on those. The two mirror helpers return flipped copies
// and leave their argument alone.
Stage mirrored_left_right(const Stage& cells) {
    Stage result{};
    for (int column = 0; column < GRID_SIZE; ++column) {
        for (int row = 0; row < GRID_SIZE; ++row) {
            result[cell_at(column, row)] = cells[cell_at(GRID_SIZE - 1 - column, row)];
        }
    }
    return result;
}

// Row 0 takes row 10, row 10 takes row 0 and the middle row 5 stays; columns keep their place.
Stage mirrored_top_bottom(const Stage& cells) {
    Stage result{};
    for (int column = 0; column < GRID_SIZE; ++column) {
        for (int row = 0; row < GRID_SIZE; ++row) {
            result[cell_at(column, row)] = cells[cell_at(column, GRID_SIZE - 1 - row)];
        }
    }
    return result;
}

TEST(ShippedStages, SourceAndBuiltFileAgreeAndEveryStageHasATitle) {
    std::ifstream in(ZEPLO_SOURCE_DIR "/assets/stages/stages.txt", std::ios::binary);
    const StageSourceResult parsed =
        game_stage_text_parse(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(parsed.ok) << parsed.error_line << ": " << parsed.error;
    game_stages_init();
    ASSERT_EQ(game_load_stages_from(ZEPLO_TEST_DATA_DIR "/zeplo.stg"), STAGE_FILE_BYTES);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        EXPECT_EQ(game_stage(stage), parsed.source.stages[static_cast<std::size_t>(stage)]) << stage;
        EXPECT_FALSE(parsed.source.titles[static_cast<std::size_t>(stage)].empty()) << stage;
    }
}

TEST(ShippedStages, NoTwoAreAlikeOrMirrorImages) {
    game_stages_init();
    ASSERT_EQ(game_load_stages_from(ZEPLO_TEST_DATA_DIR "/zeplo.stg"), STAGE_FILE_BYTES);
    for (int a = 0; a < STAGE_COUNT; ++a) {
        // Starting at a + 1 visits each of the 4,950 pairs once and never sets a stage against
        // itself. Flipping only b is enough, since a flip undoes itself.
        for (int b = a + 1; b < STAGE_COUNT; ++b) {
            EXPECT_NE(game_stage(a), game_stage(b)) << a << " and " << b;
            EXPECT_NE(game_stage(a), mirrored_left_right(game_stage(b))) << a << " and " << b;
            EXPECT_NE(game_stage(a), mirrored_top_bottom(game_stage(b))) << a << " and " << b;
        }
    }
}

TEST(ShippedStages, DifficultyRisesFromTheFirstStageToTheLast) {
    game_stages_init();
    ASSERT_EQ(game_load_stages_from(ZEPLO_TEST_DATA_DIR "/zeplo.stg"), STAGE_FILE_BYTES);
    int previous = 0;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const SolveResult result = game_solve(game_clue_set_of(game_stage(stage)));
        // Neighbours may tie; only a drop fails.
        EXPECT_GE(result.difficulty, previous) << "stage " << stage;
        previous = result.difficulty;
    }
    // When no step fell, previous is now the highest rating, so this rules out a set rated 0
    // throughout.
    EXPECT_GT(previous, 0);
}

}  // namespace
