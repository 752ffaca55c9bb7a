// The stage generator: its puzzles are unique, solved by line logic alone in the rounds their difficulty
// asks for, and the same seed draws the same ones.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generator.h"
#include "random.h"

namespace {

// The generator's own random numbers, against values worked out by hand from xorshift64* seeded by splitmix64:
// what keeps a seed's stages the same on every machine.
TEST(Random, GivesTheKnownSequenceForASeed) {
    const std::pair<std::uint64_t, std::array<std::uint64_t, 3>> cases[] = {
        {0, {0x7bbcb40d550682d0ULL, 0xde7fe413d00cc9fdULL, 0xb3c638353c668c91ULL}},
        {42, {0x31b0ece7c4f697a2ULL, 0x9008a3b1cb686f03ULL, 0x7c7173abd97be16fULL}},
    };
    for (const auto& [seed, expected] : cases) {
        Random random(seed);
        for (const std::uint64_t value : expected) {
            EXPECT_EQ(random.next(), value) << "seed " << seed;
        }
    }
}

struct GenerateCase {
    std::uint64_t seed;
    Difficulty difficulty;
    PictureStyle style;
    int min_passes;
    int max_passes;
};

TEST(Generator, EveryPuzzleIsUniqueLineSolvableAndInItsBand) {
    constexpr GenerateCase CASES[] = {
        {1, Difficulty::easy, PictureStyle::picture, 1, 4},   {2, Difficulty::easy, PictureStyle::noise, 1, 4},
        {3, Difficulty::medium, PictureStyle::picture, 5, 7}, {4, Difficulty::medium, PictureStyle::noise, 5, 7},
        {5, Difficulty::hard, PictureStyle::picture, 8, 99},  {6, Difficulty::hard, PictureStyle::noise, 8, 99},
        {0, Difficulty::hard, PictureStyle::picture, 8, 99},
    };
    for (const GenerateCase& test : CASES) {
        Random random(test.seed);
        for (int i = 0; i < 8; ++i) {
            const Stage cells = generator_make(random, test.difficulty, test.style);
            const SolveResult result = game_solve(game_clue_set_of(cells));
            const std::string where = "seed " + std::to_string(test.seed) + " puzzle " + std::to_string(i);
            EXPECT_EQ(result.found, SolveClass::unique) << where;
            EXPECT_TRUE(result.line_solvable) << where;
            EXPECT_GE(result.passes, test.min_passes) << where;
            EXPECT_LE(result.passes, test.max_passes) << where;
            EXPECT_EQ(result.solutions[0], cells) << where;
        }
    }
}

// Pictures are mirrored left to right about the middle column; noise is not.
TEST(Generator, PicturesAreMirroredAndNoiseIsNot) {
    const auto mirrored = [](const Stage& cells) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            for (int row = 0; row < GRID_SIZE; ++row) {
                if (cells[static_cast<std::size_t>(column * GRID_SIZE + row)] !=
                    cells[static_cast<std::size_t>((GRID_SIZE - 1 - column) * GRID_SIZE + row)]) {
                    return false;
                }
            }
        }
        return true;
    };
    Random random(9);
    int mirrored_noise = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(mirrored(generator_make(random, Difficulty::medium, PictureStyle::picture)));
        mirrored_noise += mirrored(generator_make(random, Difficulty::medium, PictureStyle::noise)) ? 1 : 0;
    }
    EXPECT_EQ(mirrored_noise, 0);
}

}  // namespace
