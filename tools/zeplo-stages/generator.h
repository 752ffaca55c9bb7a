#pragma once
// New stages: random pictures kept only when they have one solution that line logic alone finds, in rounds
// whose number (the solver's passes) falls in the band of the difficulty asked for.
#include <string_view>

#include "game/solver.h"
#include "random.h"

enum class Difficulty : std::uint8_t { easy, medium, hard };

// What the candidates look like before the solver judges them.
enum class PictureStyle : std::uint8_t {
    picture,  // blobs grown by random walks, mirrored left to right: shapes with a middle line
    noise,    // every cell filled by chance on its own
};

struct DifficultyBand {
    int min_passes;
    int max_passes;
};

DifficultyBand generator_band(Difficulty difficulty);
std::string_view generator_difficulty_name(Difficulty difficulty);
// True when the solver's verdict is unique, line-solvable and within the band.
bool generator_fits(const SolveResult& result, Difficulty difficulty);
// The next stage that fits, drawn from `random` (CELL_FILLED and CELL_PLAIN); the same state of `random`
// gives the same stage.
Stage generator_make(Random& random, Difficulty difficulty, PictureStyle style);
