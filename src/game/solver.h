#pragma once
// Solver for 11 x 11 clue sets: line-by-line logic to a fixed point, then a search that tells one solution
// from several. Used by the stage tool and its tests; the game itself never solves. Any thread; no state.
#include <array>
#include <cstdint>
#include <tuple>

#include "game/stages.h"

// The runs of one line in order along it; count 0 is an empty line. Up to 11 runs, so that any description
// can be held (more than 6 never fit in 11 cells and simply have no solution).
struct LineClue {
    std::uint8_t count = 0;
    std::array<std::uint8_t, GRID_SIZE> runs{};  // lengths 1..11 in runs[0..count-1], 0 after
    bool operator==(const LineClue&) const = default;
    // Spelled out: the browser build's standard library has no three-way comparison of std::array.
    bool operator<(const LineClue& other) const { return std::tie(count, runs) < std::tie(other.count, other.runs); }
};

struct ClueSet {
    std::array<LineClue, GRID_SIZE> columns{};  // column 0..10, runs from top to bottom
    std::array<LineClue, GRID_SIZE> rows{};     // row 0..10, runs from left to right
    bool operator==(const ClueSet&) const = default;
    bool operator<(const ClueSet& other) const { return std::tie(columns, rows) < std::tie(other.columns, other.rows); }
};

enum class SolveClass : std::uint8_t {
    none,     // no picture shows these clues
    unique,   // exactly one picture does
    several,  // two or more do
};

struct SolveResult {
    SolveClass found = SolveClass::none;
    // Line logic alone (every line deduced from its clue and the cells known so far) fills every cell.
    bool line_solvable = false;
    // Line-logic work: rounds in which all 22 lines are deduced from the cells known at the round's start.
    int passes = 0;
    // The cells still open at the start of each round after the first, added up: 0 when one round of single
    // lines decides everything, higher the longer the chain of deductions. Counts the rounds until line logic
    // stops, whether or not it finished.
    int difficulty = 0;
    // The cells line logic leaves open from an empty grid: 0 when line_solvable, GRID_CELLS when it finds
    // that the clues contradict each other.
    int open = GRID_CELLS;
    // solutions[0] when found is unique or several; solutions[1], different from it, when several.
    // Cells are CELL_FILLED or CELL_PLAIN.
    std::array<Stage, 2> solutions{};
};

// The clue set a game clue table pair holds (0 slots end a line's runs).
ClueSet game_clue_set(const ClueTable& columns, const ClueTable& rows);
// The clue set of a picture: its runs as game_derive_clues() derives them.
ClueSet game_clue_set_of(const Stage& cells);
// Line logic alone, without the search: passes, difficulty, open and line_solvable; found stays none. Much
// quicker than game_solve on clues that line logic does not finish, and as good a test of being fit to play,
// since what line logic finishes has exactly one solution.
SolveResult game_rate(const ClueSet& clues);
// Classifies the clue set; stops searching at the second solution.
SolveResult game_solve(const ClueSet& clues);
