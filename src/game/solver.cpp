#include "game/solver.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <span>
#include <vector>

namespace {

using Mask = std::uint16_t;  // one line, bit i = cell i along it
constexpr Mask FULL_LINE = (1U << GRID_SIZE) - 1;
constexpr int LINES = 2 * GRID_SIZE;  // rows 0..10, then columns 0..10
constexpr std::uint32_t NO_PATTERNS = 0xFFFFFFFF;

// A clue as one number: the run count, then up to six run lengths of four bits each.
constexpr std::uint32_t clue_key(const LineClue& clue) {
    if (clue.count > CLUE_SLOTS) {
        return NO_PATTERNS;
    }
    std::uint32_t key = clue.count;
    for (int i = 0; i < clue.count; ++i) {
        if (clue.runs[static_cast<std::size_t>(i)] < 1 || clue.runs[static_cast<std::size_t>(i)] > GRID_SIZE) {
            return NO_PATTERNS;
        }
        key |= static_cast<std::uint32_t>(clue.runs[static_cast<std::size_t>(i)]) << (4 * i + 4);
    }
    return key;
}

constexpr LineClue clue_of_mask(Mask mask) {
    LineClue clue;
    int length = 0;
    for (int i = 0; i <= GRID_SIZE; ++i) {
        if (i < GRID_SIZE && (mask >> i & 1U) != 0) {
            ++length;
        } else if (length > 0) {
            clue.runs[clue.count++] = static_cast<std::uint8_t>(length);
            length = 0;
        }
    }
    return clue;
}

struct Pattern {
    std::uint32_t key;
    Mask mask;
};

// Every one of the 2,048 ways to fill a line, ordered by clue, so the placements of one clue lie together.
constexpr auto PATTERNS = [] {
    std::array<Pattern, 1U << GRID_SIZE> patterns{};
    for (std::uint32_t mask = 0; mask < patterns.size(); ++mask) {
        patterns[mask] = {clue_key(clue_of_mask(static_cast<Mask>(mask))), static_cast<Mask>(mask)};
    }
    std::sort(patterns.begin(), patterns.end(),
              [](const Pattern& a, const Pattern& b) { return a.key < b.key || (a.key == b.key && a.mask < b.mask); });
    return patterns;
}();

std::span<const Pattern> placements(const LineClue& clue) {
    const std::uint32_t key = clue_key(clue);
    const auto [first, last] = std::equal_range(PATTERNS.begin(), PATTERNS.end(), Pattern{key, 0},
                                                [](const Pattern& a, const Pattern& b) { return a.key < b.key; });
    return {first, last};
}

// What is known of the grid: per line the cells known filled and known empty.
struct Grid {
    std::array<Mask, LINES> filled{};
    std::array<Mask, LINES> empty{};
};

struct Deduction {
    bool possible = false;
    int placements = 0;  // placements that agree with the known cells
    Mask filled = 0;     // cells filled in every one of them
    Mask empty = 0;      // cells empty in every one of them
};

// Exact line logic: a cell is decided when every placement of the clue that fits the known cells agrees on it.
Deduction deduce(std::span<const Pattern> patterns, Mask filled, Mask empty) {
    Deduction result;
    Mask all = FULL_LINE;
    Mask any = 0;
    for (const Pattern& pattern : patterns) {
        if ((pattern.mask & empty) == 0 && (pattern.mask & filled) == filled) {
            all &= pattern.mask;
            any |= pattern.mask;
            ++result.placements;
        }
    }
    result.possible = result.placements > 0;
    result.filled = all;
    result.empty = static_cast<Mask>(~any & FULL_LINE);
    return result;
}

// Sets cells of a line known; mirrors them into the crossing lines. False on a clash with known cells.
bool learn(Grid& grid, int line, Mask filled, Mask empty, std::array<bool, LINES>& dirty) {
    const Mask new_filled = filled & ~grid.filled[line];
    const Mask new_empty = empty & ~grid.empty[line];
    if ((new_filled & grid.empty[line]) != 0 || (new_empty & grid.filled[line]) != 0) {
        return false;
    }
    grid.filled[line] |= new_filled;
    grid.empty[line] |= new_empty;
    const int cross_base = line < GRID_SIZE ? GRID_SIZE : 0;
    const int index_in_cross = line < GRID_SIZE ? line : line - GRID_SIZE;
    for (int i = 0; i < GRID_SIZE; ++i) {
        const Mask bit = static_cast<Mask>(1U << i);
        const Mask cross_bit = static_cast<Mask>(1U << index_in_cross);
        if ((new_filled & bit) != 0) {
            grid.filled[cross_base + i] |= cross_bit;
            dirty[cross_base + i] = true;
        }
        if ((new_empty & bit) != 0) {
            grid.empty[cross_base + i] |= cross_bit;
            dirty[cross_base + i] = true;
        }
    }
    return true;
}

int open_cells(const Grid& grid) {
    int open = 0;
    for (int row = 0; row < GRID_SIZE; ++row) {
        open += GRID_SIZE - std::popcount(static_cast<unsigned>(grid.filled[row] | grid.empty[row]));
    }
    return open;
}

using LinePatterns = std::array<std::span<const Pattern>, LINES>;

// Line logic until nothing more follows. False when the clues contradict the known cells.
bool propagate(const LinePatterns& lines, Grid& grid, std::array<bool, LINES>& dirty) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int line = 0; line < LINES; ++line) {
            if (!dirty[line]) {
                continue;
            }
            dirty[line] = false;
            const Deduction deduced = deduce(lines[line], grid.filled[line], grid.empty[line]);
            if (!deduced.possible || !learn(grid, line, deduced.filled, deduced.empty, dirty)) {
                return false;
            }
            changed = true;
        }
    }
    return true;
}

// Round by round line logic from an empty grid, every line of a round deduced from the cells known at its
// start, so the count of rounds does not depend on the order of the lines.
void rate(const LinePatterns& lines, SolveResult& result) {
    Grid grid;
    for (int open = GRID_CELLS; open > 0; open = open_cells(grid)) {
        Grid next = grid;
        std::array<bool, LINES> dirty{};
        for (int line = 0; line < LINES; ++line) {
            const Deduction deduced = deduce(lines[line], grid.filled[line], grid.empty[line]);
            if (!deduced.possible || !learn(next, line, deduced.filled, deduced.empty, dirty)) {
                return;
            }
        }
        if (next.filled == grid.filled && next.empty == grid.empty) {
            result.open = open;
            return;
        }
        if (result.passes > 0) {
            result.difficulty += open;
        }
        ++result.passes;
        grid = next;
    }
    // The cells decided in the last round by rows and by columns together must still fit every line.
    for (int line = 0; line < LINES; ++line) {
        if (!deduce(lines[line], grid.filled[line], grid.empty[line]).possible) {
            return;
        }
    }
    result.line_solvable = true;
    result.open = 0;
}

// A line's clue as an automaton over its cells: state j = symbols read of the clue's tightest form
// ("1^r1 0 1^r2 0 ... 1^rk"); the free empty cells before, between and after runs loop in place.
struct Automaton {
    int length = 0;  // symbols of the tightest form; the state `length` is the accepting one
    std::array<std::array<std::int8_t, 2>, GRID_SIZE + 1> next{};  // by state and cell (0 empty, 1 filled); -1 dead
};

Automaton automaton_of(const LineClue& clue) {
    std::array<std::uint8_t, GRID_SIZE> form{};
    Automaton automaton;
    for (int run = 0; run < clue.count; ++run) {
        if (run > 0) {
            form[static_cast<std::size_t>(automaton.length++)] = 0;
        }
        for (int i = 0; i < clue.runs[static_cast<std::size_t>(run)]; ++i) {
            form[static_cast<std::size_t>(automaton.length++)] = 1;
        }
    }
    const int length = automaton.length;
    assert(length <= GRID_SIZE);  // only clues that fit in a line get this far
    for (int j = 0; j <= length; ++j) {
        auto& next = automaton.next[static_cast<std::size_t>(j)];
        const bool in_gap = j == 0 || j == length || form[static_cast<std::size_t>(j - 1)] == 0;
        if (j == length) {
            next = {static_cast<std::int8_t>(j), -1};
        } else if (form[static_cast<std::size_t>(j)] == 1) {
            next = {static_cast<std::int8_t>(in_gap ? j : -1), static_cast<std::int8_t>(j + 1)};
        } else {
            next = {static_cast<std::int8_t>(j + 1), -1};
        }
    }
    return automaton;
}

// The states the search has finished with: open addressing on a table that doubles when half full.
class StateTable {
public:
    // 1 when the state led to a solution, 0 when it led nowhere, -1 when not met yet.
    int find(std::uint64_t key) const {
        for (std::size_t at = slot_of(key);; at = (at + 1) & (keys_.size() - 1)) {
            if (keys_[at] == EMPTY) {
                return -1;
            }
            if ((keys_[at] & ~SOLVED) == key) {
                return (keys_[at] & SOLVED) != 0 ? 1 : 0;
            }
        }
    }

    void insert(std::uint64_t key, bool solved) {
        if (2 * (used_ + 1) > keys_.size()) {
            std::vector<std::uint64_t> old(keys_.size() * 2, EMPTY);
            old.swap(keys_);
            used_ = 0;
            for (const std::uint64_t entry : old) {
                if (entry != EMPTY) {
                    place(entry);
                }
            }
        }
        place(key | (solved ? SOLVED : 0));
    }

private:
    static constexpr std::uint64_t EMPTY = ~std::uint64_t{0};
    static constexpr std::uint64_t SOLVED = std::uint64_t{1} << 63;  // keys use 48 bits

    std::size_t slot_of(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (keys_.size() - 1);
    }

    void place(std::uint64_t entry) {
        std::size_t at = slot_of(entry & ~SOLVED);
        while (keys_[at] != EMPTY) {
            at = (at + 1) & (keys_.size() - 1);
        }
        keys_[at] = entry;
        ++used_;
    }

    std::vector<std::uint64_t> keys_ = std::vector<std::uint64_t>(1024, EMPTY);
    std::size_t used_ = 0;
};

// Exhaustive search, row after row from the top, with the columns followed as automata. Which column states
// can still be completed is known in advance, and states met before are remembered, so the search is a
// dynamic program over the columns' states that stays small even for clues with a great many solutions or
// none at all.
class Exhaustive {
public:
    Exhaustive(const ClueSet& clues, const Grid& known) {
        for (int i = 0; i < GRID_SIZE; ++i) {
            for (const Pattern& pattern : placements(clues.rows[static_cast<std::size_t>(i)])) {
                if ((pattern.mask & known.empty[i]) == 0 && (pattern.mask & known.filled[i]) == known.filled[i]) {
                    const std::size_t index = rows_[i].size();
                    assert(index < 2 * 64);  // a line's clue has at most 84 placements
                    rows_[i].push_back(pattern.mask);
                    all_[i][index / 64] |= std::uint64_t{1} << (index % 64);
                    for (int c = 0; c < GRID_SIZE; ++c) {
                        with_[i][c][pattern.mask >> c & 1U][index / 64] |= std::uint64_t{1} << (index % 64);
                    }
                }
            }
            columns_[i] = automaton_of(clues.columns[static_cast<std::size_t>(i)]);
        }
        for (int c = 0; c < GRID_SIZE; ++c) {
            const Mask filled = known.filled[GRID_SIZE + c];
            const Mask empty = known.empty[GRID_SIZE + c];
            viable_[GRID_SIZE][c] = static_cast<std::uint16_t>(1U << columns_[c].length);
            for (int r = GRID_SIZE - 1; r >= 0; --r) {
                std::uint16_t states = 0;
                for (int j = 0; j <= columns_[c].length; ++j) {
                    for (int v = 0; v < 2; ++v) {
                        const bool allowed = ((v != 0 ? empty : filled) >> r & 1U) == 0;
                        const int n = columns_[c].next[static_cast<std::size_t>(j)][static_cast<std::size_t>(v)];
                        if (allowed && n >= 0 && (viable_[r + 1][c] >> n & 1U) != 0) {
                            states |= static_cast<std::uint16_t>(1U << j);
                        }
                    }
                }
                viable_[r][c] = states;
            }
        }
    }

    // Goes on with the search for up to `steps` more rows tried; true once it is over: solutions() then
    // tells how many were found (0..2), and solution(i) gives them as rows of cells (bit c = column c).
    bool resume(long steps) {
        if (!started_) {
            started_ = true;
            for (int c = 0; c < GRID_SIZE; ++c) {
                if ((viable_[0][c] & 1U) == 0) {
                    return true;
                }
            }
            enter(0, std::array<std::uint8_t, GRID_SIZE>{});
        }
        for (; steps > 0 && depth_ > 0 && solutions_ < 2; --steps) {
            Frame& frame = stack_[static_cast<std::size_t>(depth_ - 1)];
            const std::size_t word = frame.left[0] != 0 ? 0 : 1;
            if (frame.left[word] == 0) {
                memo_.insert(frame.key, solutions_ > frame.before);
                --depth_;
                continue;
            }
            const auto index = static_cast<std::size_t>(std::countr_zero(frame.left[word]));
            frame.left[word] &= frame.left[word] - 1;
            const Mask mask = rows_[depth_ - 1][word * 64 + index];
            std::array<std::uint8_t, GRID_SIZE> next{};
            for (int c = 0; c < GRID_SIZE; ++c) {
                next[c] = static_cast<std::uint8_t>(columns_[c].next[frame.states[c]][mask >> c & 1U]);
            }
            path_[static_cast<std::size_t>(depth_ - 1)] = mask;
            enter(depth_, next);
        }
        return depth_ == 0 || solutions_ == 2;
    }

    int solutions() const { return solutions_; }
    const std::array<Mask, GRID_SIZE>& solution(int i) const { return found_[static_cast<std::size_t>(i)]; }

private:
    // One row of the search in progress: the columns' states above it and the placements still to try.
    struct Frame {
        std::array<std::uint8_t, GRID_SIZE> states{};
        std::uint64_t key = 0;
        std::array<std::uint64_t, 2> left{};  // by index into the row's placements
        int before = 0;                       // solutions found before this row was entered
    };

    // Arrives at row `depth` with the columns in these states: a complete picture, a state met before, or
    // a new row to try placements in.
    void enter(int depth, const std::array<std::uint8_t, GRID_SIZE>& states) {
        if (depth == GRID_SIZE) {
            found_[static_cast<std::size_t>(solutions_++)] = path_;
            return;
        }
        std::uint64_t key = static_cast<std::uint64_t>(depth);
        for (int c = 0; c < GRID_SIZE; ++c) {
            key |= static_cast<std::uint64_t>(states[c]) << (4 + 4 * c);
        }
        if (const int seen = memo_.find(key); seen >= 0) {
            // A state met before either leads nowhere or to the first solution's remainder: then this
            // different beginning with that remainder is a second solution.
            if (seen > 0) {
                std::array<Mask, GRID_SIZE>& second = found_[static_cast<std::size_t>(solutions_++)];
                second = path_;
                std::copy(found_[0].begin() + depth, found_[0].end(), second.begin() + depth);
            }
            return;
        }
        Frame& frame = stack_[static_cast<std::size_t>(depth_++)];
        frame = Frame{states, key, all_[depth], solutions_};
        // Only the placements that fill or leave empty what the columns' states force.
        for (int c = 0; c < GRID_SIZE; ++c) {
            const auto& next = columns_[c].next[states[c]];
            const auto viable = viable_[depth + 1][c];
            const bool can_empty = next[0] >= 0 && (viable >> next[0] & 1U) != 0;
            const bool can_fill = next[1] >= 0 && (viable >> next[1] & 1U) != 0;
            for (int value = 0; value < 2; ++value) {
                if (!(value == 0 ? can_fill : can_empty)) {
                    frame.left[0] &= with_[depth][c][value][0];
                    frame.left[1] &= with_[depth][c][value][1];
                }
            }
        }
    }

    std::array<std::vector<Mask>, GRID_SIZE> rows_{};
    // By row, column and cell value: which of the row's placements give the cell that value.
    std::array<std::array<std::array<std::array<std::uint64_t, 2>, 2>, GRID_SIZE>, GRID_SIZE> with_{};
    std::array<std::array<std::uint64_t, 2>, GRID_SIZE> all_{};  // by row: every placement
    std::array<Automaton, GRID_SIZE> columns_{};
    std::array<std::array<std::uint16_t, GRID_SIZE>, GRID_SIZE + 1> viable_{};
    StateTable memo_;
    std::array<Frame, GRID_SIZE> stack_{};
    int depth_ = 0;  // rows on the stack
    std::array<Mask, GRID_SIZE> path_{};
    std::array<std::array<Mask, GRID_SIZE>, 2> found_{};
    int solutions_ = 0;
    bool started_ = false;
};

// The four ways to lay the grid for the search: rows from the top or from the bottom, or columns as rows
// from the left or from the right.
struct Orientation {
    bool transposed;
    bool flipped;
};

LineClue reversed(LineClue clue) {
    std::reverse(clue.runs.begin(), clue.runs.begin() + clue.count);
    return clue;
}

Mask reversed(Mask mask) {
    Mask result = 0;
    for (int i = 0; i < GRID_SIZE; ++i) {
        result |= static_cast<Mask>((mask >> i & 1U) << (GRID_SIZE - 1 - i));
    }
    return result;
}

// The clues and known cells as the search sees them in that orientation.
void orient(const ClueSet& clues, const Grid& known, Orientation orientation, ClueSet& oriented, Grid& oriented_known) {
    oriented = clues;
    oriented_known = known;
    if (orientation.transposed) {
        std::swap(oriented.rows, oriented.columns);
        for (int i = 0; i < GRID_SIZE; ++i) {
            std::swap(oriented_known.filled[i], oriented_known.filled[GRID_SIZE + i]);
            std::swap(oriented_known.empty[i], oriented_known.empty[GRID_SIZE + i]);
        }
    }
    if (orientation.flipped) {
        std::reverse(oriented.rows.begin(), oriented.rows.end());
        std::reverse(oriented_known.filled.begin(), oriented_known.filled.begin() + GRID_SIZE);
        std::reverse(oriented_known.empty.begin(), oriented_known.empty.begin() + GRID_SIZE);
        for (int i = 0; i < GRID_SIZE; ++i) {
            oriented.columns[static_cast<std::size_t>(i)] = reversed(oriented.columns[static_cast<std::size_t>(i)]);
            oriented_known.filled[GRID_SIZE + i] = reversed(oriented_known.filled[GRID_SIZE + i]);
            oriented_known.empty[GRID_SIZE + i] = reversed(oriented_known.empty[GRID_SIZE + i]);
        }
    }
}

// A solution found in that orientation, laid back as a picture.
Stage picture_of(const std::array<Mask, GRID_SIZE>& rows, Orientation orientation) {
    Stage cells{};
    for (int r = 0; r < GRID_SIZE; ++r) {
        for (int c = 0; c < GRID_SIZE; ++c) {
            const int row = orientation.flipped ? GRID_SIZE - 1 - r : r;
            const int column = orientation.transposed ? row : c;
            const int real_row = orientation.transposed ? c : row;
            cells[static_cast<std::size_t>(column * GRID_SIZE + real_row)] =
                (rows[static_cast<std::size_t>(r)] >> c & 1U) != 0 ? CELL_FILLED : CELL_PLAIN;
        }
    }
    return cells;
}

// How fast the search goes depends on its orientation by orders of magnitude, and which one is fast is hard
// to foresee, so the four searches take turns in short slices until one of them is over: the total stays
// within four times the fastest.
int solve_exhaustively(const ClueSet& clues, const Grid& known, SolveResult& result) {
    constexpr std::array<Orientation, 4> ORIENTATIONS = {{{false, false}, {false, true}, {true, false}, {true, true}}};
    constexpr long SLICE = 256;  // rows tried per turn
    std::vector<Exhaustive> searches;
    searches.reserve(ORIENTATIONS.size());
    for (const Orientation orientation : ORIENTATIONS) {
        ClueSet oriented;
        Grid oriented_known;
        orient(clues, known, orientation, oriented, oriented_known);
        searches.emplace_back(oriented, oriented_known);
    }
    for (;;) {
        for (std::size_t i = 0; i < searches.size(); ++i) {
            if (searches[i].resume(SLICE)) {
                for (int k = 0; k < searches[i].solutions(); ++k) {
                    result.solutions[static_cast<std::size_t>(k)] =
                        picture_of(searches[i].solution(k), ORIENTATIONS[i]);
                }
                return searches[i].solutions();
            }
        }
    }
}

}  // namespace

ClueSet game_clue_set(const ClueTable& columns, const ClueTable& rows) {
    const auto convert = [](const std::array<std::uint8_t, CLUE_SLOTS>& slots) {
        LineClue clue;
        while (clue.count < CLUE_SLOTS && slots[clue.count] != 0) {
            clue.runs[clue.count] = slots[clue.count];
            ++clue.count;
        }
        return clue;
    };
    ClueSet clues;
    for (std::size_t i = 0; i < GRID_SIZE; ++i) {
        clues.columns[i] = convert(columns[i]);
        clues.rows[i] = convert(rows[i]);
    }
    return clues;
}

ClueSet game_clue_set_of(const Stage& cells) {
    ClueTable columns{};
    ClueTable rows{};
    game_clues_of(cells, columns, rows);
    return game_clue_set(columns, rows);
}

namespace {

LinePatterns line_patterns(const ClueSet& clues) {
    LinePatterns lines;
    for (std::size_t i = 0; i < GRID_SIZE; ++i) {
        lines[i] = placements(clues.rows[i]);
        lines[GRID_SIZE + i] = placements(clues.columns[i]);
    }
    return lines;
}

}  // namespace

SolveResult game_rate(const ClueSet& clues) {
    SolveResult result;
    rate(line_patterns(clues), result);
    return result;
}

SolveResult game_solve(const ClueSet& clues) {
    const LinePatterns lines = line_patterns(clues);
    SolveResult result;
    rate(lines, result);
    // Rows and columns must agree on the filled cells; without that the search could wander a long time.
    const auto total = [](const std::array<LineClue, GRID_SIZE>& side) {
        int sum = 0;
        for (const LineClue& clue : side) {
            for (int i = 0; i < clue.count; ++i) {
                sum += clue.runs[static_cast<std::size_t>(i)];
            }
        }
        return sum;
    };
    int solutions = 0;
    Grid known;
    std::array<bool, LINES> dirty{};
    dirty.fill(true);
    if (total(clues.rows) == total(clues.columns) && propagate(lines, known, dirty)) {
        if (open_cells(known) == 0) {
            // Line logic decided every cell and every line agrees: the one solution, no search needed.
            std::array<Mask, GRID_SIZE> rows{};
            std::copy_n(known.filled.begin(), GRID_SIZE, rows.begin());
            result.solutions[0] = picture_of(rows, Orientation{false, false});
            solutions = 1;
        } else {
            solutions = solve_exhaustively(clues, known, result);
        }
    }
    result.found = solutions == 0 ? SolveClass::none : solutions == 1 ? SolveClass::unique : SolveClass::several;
    return result;
}
