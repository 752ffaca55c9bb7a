// import --fix's search: crafted pictures with several solutions, whose fewest changes are known, come back
// unique and line-solvable with exactly that many cells changed.
#include <gtest/gtest.h>

#include <string>

#include "fixer.h"
#include "picture.h"

namespace {

bool fit(const Stage& cells) {
    const SolveResult result = game_solve(game_clue_set_of(cells));
    return result.found == SolveClass::unique && result.line_solvable;
}

// True when some set of exactly `count` changed cells makes the picture fit: the search done again plainly.
bool some_set_fits(Stage cells, int count, std::size_t from = 0) {
    if (count == 0) {
        return fit(cells);
    }
    for (std::size_t cell = from; cell < GRID_CELLS; ++cell) {
        const std::uint8_t was = cells[cell];
        cells[cell] = was == CELL_FILLED ? CELL_PLAIN : CELL_FILLED;
        if (some_set_fits(cells, count - 1, cell + 1)) {
            return true;
        }
        cells[cell] = was;
    }
    return false;
}

struct FixCase {
    const char* name;
    std::array<std::string_view, GRID_SIZE> rows;
    std::size_t fewest;
};

TEST(Fixer, ChangesTheFewestCellsOfAmbiguousPictures) {
    const FixCase cases[] = {
        // Two cells on a diagonal show the same clues as the other diagonal.
        {"one diagonal pair",
         {"#..........", ".#.........", "...........", "...........", "...........", "...........", "...........",
          "...........", "...........", "...........", "..........."},
         1},
        // Two such pairs, and singles in four rows that could be any of four columns.
        {"two diagonal pairs",
         {"#..........", ".#.........", "...........", "...........", "...........", "...........", "...........",
          "...........", "...........", ".........#.", "..........#"},
         2},
        // Five singles on a diagonal: any of the 120 ways to put one cell in each of five rows and columns.
        {"five singles",
         {"#..........", ".#.........", "..#........", "...#.......", "....#......", "...........", "...........",
          "...........", "...........", "...........", "..........."},
         3},
    };
    for (const FixCase& test : cases) {
        const Stage before = picture(test.rows);
        ASSERT_FALSE(fit(before)) << test.name;
        const FixResult fix = fixer_fix(before);
        ASSERT_TRUE(fix.fixed) << test.name;
        EXPECT_TRUE(fix.fewest) << test.name;
        EXPECT_TRUE(fit(fix.cells)) << test.name;
        EXPECT_EQ(fix.changed.size(), test.fewest) << test.name;
        std::size_t differ = 0;
        for (std::size_t cell = 0; cell < GRID_CELLS; ++cell) {
            differ += before[cell] != fix.cells[cell] ? 1 : 0;
        }
        EXPECT_EQ(differ, test.fewest) << test.name;
        // Fewer changes do not serve; checked apart from the fixer for the small counts.
        for (std::size_t count = 1; count < std::min<std::size_t>(test.fewest, 3); ++count) {
            EXPECT_FALSE(some_set_fits(before, static_cast<int>(count))) << test.name << ", " << count;
        }
    }
}

// Without a budget for the exact search the answer is still good, and says it may not be the fewest; a
// picture that is fit already comes back as it was.
TEST(Fixer, SettlesForAGoodAnswerWithoutBudgetAndLeavesFitPicturesAlone) {
    Stage ladder{};
    ladder.fill(CELL_PLAIN);
    for (int i = 0; i < GRID_SIZE; ++i) {
        ladder[cell_at(i, i)] = CELL_FILLED;  // the main diagonal: any arrangement of one cell a line fits
    }
    const FixResult good = fixer_fix(ladder, 0);
    ASSERT_TRUE(good.fixed);
    EXPECT_FALSE(good.fewest);
    EXPECT_TRUE(fit(good.cells));
    EXPECT_FALSE(good.changed.empty());

    Stage full{};
    full.fill(CELL_FILLED);
    const FixResult unchanged = fixer_fix(full);
    EXPECT_TRUE(unchanged.fixed && unchanged.fewest);
    EXPECT_TRUE(unchanged.changed.empty());
    EXPECT_EQ(unchanged.cells, full);
}

}  // namespace
