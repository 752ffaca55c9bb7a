#include "fixer.h"

#include <algorithm>
#include <array>

namespace {

constexpr int GREEDY_LIMIT = 2 * GRID_SIZE;

bool fit(const Stage& cells) { return game_rate(game_clue_set_of(cells)).line_solvable; }

void flip(Stage& cells, std::size_t cell) { cells[cell] = cells[cell] == CELL_FILLED ? CELL_PLAIN : CELL_FILLED; }

// The cells to try first: where two solutions differ, then the others in their rows and columns, then the rest.
std::vector<std::size_t> search_order(const Stage& picture) {
    const SolveResult solved = game_solve(game_clue_set_of(picture));
    std::array<int, GRID_CELLS> rank{};
    rank.fill(2);
    if (solved.found == SolveClass::several) {
        for (std::size_t cell = 0; cell < GRID_CELLS; ++cell) {
            if (solved.solutions[0][cell] != solved.solutions[1][cell]) {
                for (std::size_t other = 0; other < GRID_CELLS; ++other) {
                    if (other / GRID_SIZE == cell / GRID_SIZE || other % GRID_SIZE == cell % GRID_SIZE) {
                        rank[other] = std::min(rank[other], 1);
                    }
                }
                rank[cell] = 0;
            }
        }
    }
    std::vector<std::size_t> order(GRID_CELLS);
    for (std::size_t cell = 0; cell < GRID_CELLS; ++cell) {
        order[cell] = cell;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
    return order;
}

// Every set of `count` cells from `order`, in order, until one makes the picture fit or the budget is spent.
// Fills `changed` with the set that serves.
bool try_sets(const Stage& picture, const std::vector<std::size_t>& order, int count, long& budget,
              std::vector<std::size_t>& changed) {
    std::vector<std::size_t> at(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < at.size(); ++i) {
        at[i] = i;
    }
    for (;;) {
        if (budget-- <= 0) {
            return false;
        }
        Stage cells = picture;
        for (const std::size_t i : at) {
            flip(cells, order[i]);
        }
        if (fit(cells)) {
            changed.clear();
            for (const std::size_t i : at) {
                changed.push_back(order[i]);
            }
            return true;
        }
        // The next combination: the last index that can still move moves, those after it follow it.
        std::size_t i = at.size();
        while (i > 0 && at[i - 1] == order.size() - at.size() + i - 1) {
            --i;
        }
        if (i == 0) {
            return false;
        }
        ++at[i - 1];
        for (std::size_t j = i; j < at.size(); ++j) {
            at[j] = at[j - 1] + 1;
        }
    }
}

// One change at a time, each the one that leaves line logic the fewest open cells; then changes that turn out
// not to be needed are undone.
bool settle(const Stage& picture, const std::vector<std::size_t>& order, std::vector<std::size_t>& changed) {
    Stage cells = picture;
    changed.clear();
    for (int step = 0; step < GREEDY_LIMIT && !fit(cells); ++step) {
        std::size_t best = order[0];
        int best_open = GRID_CELLS + 1;
        for (const std::size_t cell : order) {
            if (std::find(changed.begin(), changed.end(), cell) != changed.end()) {
                continue;
            }
            flip(cells, cell);
            const int open = game_rate(game_clue_set_of(cells)).open;
            flip(cells, cell);
            if (open < best_open) {
                best = cell;
                best_open = open;
            }
        }
        flip(cells, best);
        changed.push_back(best);
    }
    if (!fit(cells)) {
        return false;
    }
    for (std::size_t i = changed.size(); i-- > 0;) {
        flip(cells, changed[i]);
        if (fit(cells)) {
            changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            flip(cells, changed[i]);
        }
    }
    return true;
}

}  // namespace

FixResult fixer_fix(const Stage& picture, long budget) {
    FixResult result;
    Stage plain = picture;
    std::replace(plain.begin(), plain.end(), CELL_MARKED, CELL_PLAIN);
    const std::vector<std::size_t> order = search_order(plain);
    result.fixed = fit(plain);
    result.fewest = result.fixed;
    for (int count = 1; !result.fixed && budget > 0 && count <= GREEDY_LIMIT; ++count) {
        result.fixed = try_sets(plain, order, count, budget, result.changed);
        result.fewest = result.fixed;
    }
    if (!result.fixed) {
        result.fixed = settle(plain, order, result.changed);
    }
    std::sort(result.changed.begin(), result.changed.end());
    result.cells = plain;
    for (const std::size_t cell : result.changed) {
        flip(result.cells, cell);
    }
    return result;
}
