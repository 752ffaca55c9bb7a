// The solver against brute force: pictures confined to a corner block, where every picture with the
// clues can be counted, and a plain line-by-line solver that tries all 2,048 fillings of a line.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "clue_builders.h"
#include "game/solver.h"
#include "picture.h"

namespace {

constexpr int BLOCK = 4;  // pictures within the top left 4 x 4 cells: 65,536 of them

Stage block_picture(unsigned bits) {
    Stage cells{};
    cells.fill(CELL_PLAIN);
    for (int i = 0; i < BLOCK * BLOCK; ++i) {
        if ((bits >> i & 1U) != 0) {
            cells[cell_at(i % BLOCK, i / BLOCK)] = CELL_FILLED;
        }
    }
    return cells;
}

bool solves(const Stage& cells, const ClueSet& clues) { return game_clue_set_of(cells) == clues; }

// How many block pictures show each clue set. Outside the block all clues are empty, so these are all the
// solutions an 11 x 11 grid has.
using Counts = std::map<ClueSet, int>;

const Counts& counts_of_block_pictures() {
    static const Counts counts = [] {
        Counts all;
        for (unsigned bits = 0; bits < (1U << (BLOCK * BLOCK)); ++bits) {
            ++all[game_clue_set_of(block_picture(bits))];
        }
        return all;
    }();
    return counts;
}

int brute_force_count(const ClueSet& clues) {
    const auto found = counts_of_block_pictures().find(clues);
    return found == counts_of_block_pictures().end() ? 0 : found->second;
}

// The runs of every filling of a line, found cell by cell.
const std::array<LineClue, 2048>& clues_of_fillings() {
    static const std::array<LineClue, 2048> clues = [] {
        std::array<LineClue, 2048> all{};
        for (unsigned mask = 0; mask < all.size(); ++mask) {
            int length = 0;
            for (int i = 0; i <= GRID_SIZE; ++i) {
                if (i < GRID_SIZE && (mask >> i & 1U) != 0) {
                    ++length;
                } else if (length > 0) {
                    all[mask].runs[all[mask].count++] = static_cast<std::uint8_t>(length);
                    length = 0;
                }
            }
        }
        return all;
    }();
    return clues;
}

// Line logic the slow way: every filling of a line that shows its clue and agrees with the known cells.
bool line_logic_solves(const ClueSet& clues) {
    std::array<int, GRID_CELLS> known{};  // -1 empty, 1 filled, 0 open
    for (bool changed = true; changed;) {
        changed = false;
        for (int line = 0; line < 2 * GRID_SIZE; ++line) {
            const bool is_row = line < GRID_SIZE;
            const int index = line % GRID_SIZE;
            const auto at = [&](int i) -> int& { return known[is_row ? cell_at(i, index) : cell_at(index, i)]; };
            const LineClue& clue =
                is_row ? clues.rows[static_cast<std::size_t>(index)] : clues.columns[static_cast<std::size_t>(index)];
            unsigned all = 0x7FF;
            unsigned any = 0;
            int fits = 0;
            for (unsigned mask = 0; mask < 2048; ++mask) {
                bool agrees = clues_of_fillings()[mask] == clue;
                for (int i = 0; i < GRID_SIZE && agrees; ++i) {
                    agrees = at(i) != ((mask >> i & 1U) != 0 ? -1 : 1);
                }
                if (agrees) {
                    all &= mask;
                    any |= mask;
                    ++fits;
                }
            }
            if (fits == 0) {
                return false;
            }
            for (int i = 0; i < GRID_SIZE; ++i) {
                const int value = (all >> i & 1U) != 0 ? 1 : (any >> i & 1U) == 0 ? -1 : 0;
                if (value != 0 && at(i) == 0) {
                    at(i) = value;
                    changed = true;
                }
            }
        }
    }
    return std::count(known.begin(), known.end(), 0) == 0;
}

void expect_agrees_with_brute_force(const ClueSet& clues) {
    const int count = brute_force_count(clues);
    const SolveResult result = game_solve(clues);
    switch (count) {
    case 0: EXPECT_EQ(result.found, SolveClass::none); break;
    case 1:
        ASSERT_EQ(result.found, SolveClass::unique);
        EXPECT_TRUE(solves(result.solutions[0], clues));
        break;
    default:
        ASSERT_EQ(result.found, SolveClass::several);
        EXPECT_NE(result.solutions[0], result.solutions[1]);
        EXPECT_TRUE(solves(result.solutions[0], clues));
        EXPECT_TRUE(solves(result.solutions[1], clues));
        break;
    }
    EXPECT_EQ(result.line_solvable, count == 1 && line_logic_solves(clues));
}

TEST(Solver, AgreesWithBruteForceOnPicturesOfACornerBlock) {
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        expect_agrees_with_brute_force(game_clue_set_of(block_picture(random() & 0xFFFF)));
    }
}

TEST(Solver, AgreesWithBruteForceOnClueSetsMixedFromTwoPictures) {
    // Rows of one picture with the columns of another: mostly contradictory, sometimes with other solutions.
    std::mt19937 random(12);
    for (int round = 0; round < 150; ++round) {
        ClueSet clues = game_clue_set_of(block_picture(random() & 0xFFFF));
        clues.columns = game_clue_set_of(block_picture(random() & 0xFFFF)).columns;
        expect_agrees_with_brute_force(clues);
    }
}

TEST(Solver, NearlyDeterminedPicturesWithOneOpenBlock) {
    // A full grid but for a 4 x 4 block in the bottom right corner: the full lines are forced, and the
    // block's rows and columns each continue a run of 7 filled cells.
    std::array<LineClue, 16> continued{};
    for (unsigned pattern = 0; pattern < 16; ++pattern) {
        Stage line{};
        line.fill(CELL_PLAIN);
        for (int i = 0; i < GRID_SIZE; ++i) {
            line[cell_at(i, 0)] = i < 7 || (pattern >> (i - 7) & 1U) != 0 ? CELL_FILLED : CELL_PLAIN;
        }
        continued[pattern] = game_clue_set_of(line).rows[0];
    }
    const auto row_of = [](unsigned bits, int row) { return bits >> (BLOCK * row) & 0xFU; };
    const auto column_of = [](unsigned bits, int column) {
        unsigned pattern = 0;
        for (int row = 0; row < BLOCK; ++row) {
            pattern |= (bits >> (BLOCK * row + column) & 1U) << row;
        }
        return pattern;
    };
    std::mt19937 random(13);
    for (int round = 0; round < 40; ++round) {
        const unsigned bits = random() & 0xFFFF;
        Stage cells{};
        for (int i = 0; i < BLOCK * BLOCK; ++i) {
            cells[cell_at(7 + i % BLOCK, 7 + i / BLOCK)] = (bits >> i & 1U) != 0 ? CELL_FILLED : CELL_PLAIN;
        }
        int count = 0;
        for (unsigned other = 0; other < (1U << (BLOCK * BLOCK)); ++other) {
            bool same = true;
            for (int i = 0; i < BLOCK && same; ++i) {
                same = continued[row_of(other, i)] == continued[row_of(bits, i)] &&
                       continued[column_of(other, i)] == continued[column_of(bits, i)];
            }
            count += same ? 1 : 0;
        }
        const ClueSet clues = game_clue_set_of(cells);
        const SolveResult result = game_solve(clues);
        EXPECT_EQ(result.found, count == 1 ? SolveClass::unique : SolveClass::several) << bits;
        EXPECT_TRUE(solves(result.solutions[0], clues));
        EXPECT_EQ(result.line_solvable, count == 1 && line_logic_solves(clues)) << bits;
    }
}

TEST(Solver, AnswersExtremeClueSets) {
    struct Case {
        const char* name;
        ClueSet clues;
        SolveClass found;
    };
    ClueSet too_long;
    too_long.rows[0] = runs({6, 5});
    too_long.columns[0] = runs({11});
    ClueSet seven_runs;
    seven_runs.rows[3] = runs({1, 1, 1, 1, 1, 1, 1});
    const Case cases[] = {
        {"empty grid", ClueSet{}, SolveClass::unique},
        {"full grid", uniform(runs({11}), runs({11})), SolveClass::unique},
        {"one cell per line: every permutation", uniform(runs({1}), runs({1})), SolveClass::several},
        // Dominoes in every row and column only fit as 2 x 2 squares, and 11 is odd.
        {"dominoes everywhere", uniform(runs({2}), runs({2})), SolveClass::none},
        {"runs that overfill a line", too_long, SolveClass::none},
        {"seven runs in a line", seven_runs, SolveClass::none},
        {"rows and columns disagree on the total", uniform(runs({3}), runs({2})), SolveClass::none},
        {"many runs, many solutions", uniform(runs({1, 1, 1}), runs({1, 1, 1})), SolveClass::several},
        {"mixed runs, many solutions", uniform(runs({2, 1}), runs({1, 1, 1})), SolveClass::several},
    };
    for (const Case& c : cases) {
        const SolveResult result = game_solve(c.clues);
        EXPECT_EQ(result.found, c.found) << c.name;
        for (int i = 0; i < (c.found == SolveClass::several ? 2 : c.found == SolveClass::unique ? 1 : 0); ++i) {
            EXPECT_TRUE(solves(result.solutions[static_cast<std::size_t>(i)], c.clues)) << c.name;
        }
    }
}

TEST(Solver, RatesOneRoundOfLineLogicAsZero) {
    const SolveResult full = game_solve(uniform(runs({11}), runs({11})));
    EXPECT_TRUE(full.line_solvable);
    EXPECT_EQ(full.passes, 1);
    EXPECT_EQ(full.difficulty, 0);
    // A ring needs its corners from the crossing lines: a second round over the inside cells.
    const SolveResult ring = game_solve(game_clue_set_of(picture({
        "###########",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "###########",
    })));
    EXPECT_TRUE(ring.line_solvable);
    EXPECT_EQ(ring.passes, 2);
    EXPECT_EQ(ring.difficulty, 81);
}

// Line logic alone rates as the full solve does, and counts what it leaves open: none of a picture it finishes,
// the two diagonals' four cells of a pair that swaps, every cell of clues that contradict each other.
TEST(Solver, RatesWithoutTheSearchAsTheSolveDoes) {
    std::mt19937 random(14);
    for (int i = 0; i < 200; ++i) {
        Stage cells{};
        for (auto& cell : cells) {
            cell = random() % 2 == 0 ? CELL_FILLED : CELL_PLAIN;
        }
        const ClueSet clues = game_clue_set_of(cells);
        const SolveResult rated = game_rate(clues);
        const SolveResult solved = game_solve(clues);
        EXPECT_EQ(rated.line_solvable, solved.line_solvable);
        EXPECT_EQ(rated.passes, solved.passes);
        EXPECT_EQ(rated.difficulty, solved.difficulty);
        EXPECT_EQ(rated.open == 0, rated.line_solvable);
    }
    Stage pair{};
    pair.fill(CELL_PLAIN);
    pair[cell_at(0, 0)] = CELL_FILLED;
    pair[cell_at(1, 1)] = CELL_FILLED;
    EXPECT_EQ(game_rate(game_clue_set_of(pair)).open, 4);
    EXPECT_EQ(game_rate(uniform(runs({11}), runs({}))).open, GRID_CELLS);
}

}  // namespace
