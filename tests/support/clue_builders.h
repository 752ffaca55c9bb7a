#pragma once
// Clue sets written by hand, for the solver's tests and benchmarks.
#include <initializer_list>

#include "game/solver.h"

// One line's runs, in order.
inline LineClue runs(std::initializer_list<int> lengths) {
    LineClue clue;
    for (const int length : lengths) {
        clue.runs[clue.count++] = static_cast<std::uint8_t>(length);
    }
    return clue;
}

// Every row with the same runs, every column with the same runs.
inline ClueSet uniform(const LineClue& rows, const LineClue& columns) {
    ClueSet clues;
    clues.rows.fill(rows);
    clues.columns.fill(columns);
    return clues;
}
