/*
 * Keeps the stage store, the player's board and the current stage's clues as shared module state.
 * Loading fills the store, deriving turns the current stage into clue tables and a filled count,
 * and checking compares the board with those. The clues are a snapshot: derive them again after
 * changing current_stage or its cells, or the check judges against the old ones. Loading and
 * saving go to the planted routes when there are any.
 */
#include "game/stages.h"

#include <cassert>
#include <vector>

#include "platform/devices/files.h"

std::int16_t current_stage = 0;
std::int16_t solution_filled_count = 0;

namespace {

constexpr Board plain_board() {
    Board board{};
    board.fill(CELL_PLAIN);
    return board;
}

constinit StageFile g_store{};
constinit Board g_board = plain_board();
constinit ClueTable g_row_clues{};
constinit ClueTable g_column_clues{};
constinit StageFileRoutes g_routes{};

// Nothing checks the range, and a bad row lands in another column: column 1, row 11 gives 22, the
// top of column 2.
constexpr int cell_index(int column, int row) { return column * GRID_SIZE + row; }

// Walks one line of cells and writes its runs into the slots; a run that reaches the line's end counts too.
// Returns the filled cells of the line.
template <typename CellAt>
int runs_of_line(CellAt cell_at, std::array<std::uint8_t, CLUE_SLOTS>& slots) {
    // Cleared first, so the slots after the last run read 0, which check_line relies on.
    slots = {};
    int length = 0;
    int slot = 0;
    int filled = 0;
    for (int i = 0; i < GRID_SIZE; ++i) {
        if (cell_at(i) == CELL_FILLED) {
            ++length;
            ++filled;
        } else if (length > 0) {
            // A run is stored at the first empty cell after it: "##.###....#" gives 2, 3, 1 and
            // returns 6. At most five runs can close inside the loop, so a sixth still fits the
            // last slot.
            slots[static_cast<std::size_t>(slot++)] = static_cast<std::uint8_t>(length);
            length = 0;
        }
    }
    if (length > 0) {
        slots[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(length);
    }
    return filled;
}

// Compares the runs of one board line with its clue slots, run by run: a run beyond the last clue meets a 0
// slot and fails; missing runs are caught by the filled count. Returns the filled cells of the line.
template <typename CellAt>
int check_line(CellAt cell_at, const std::array<std::uint8_t, CLUE_SLOTS>& slots, bool& wrong) {
    int length = 0;
    std::size_t slot = 0;
    int filled = 0;
    for (int i = 0; i < GRID_SIZE; ++i) {
        if (cell_at(i) == CELL_FILLED) {
            ++length;
            ++filled;
        } else if (length > 0) {
            // The flag is only ever raised, so one variable can collect the verdict of many lines.
            wrong = wrong || slots[slot] != length;
            length = 0;
            ++slot;
        }
    }
    if (length > 0 && slots[slot] != length) {
        wrong = true;
    }
    return filled;
}

}  // namespace

// Planted routes are not reset here.
void game_stages_init() {
    g_store = {};
    g_board.fill(CELL_PLAIN);
    g_row_clues = {};
    g_column_clues = {};
    solution_filled_count = 0;
    current_stage = 0;
}

std::optional<std::size_t> game_load_stages_from(std::string_view name) {
    DataFile file = DataFile::open(name, FileAccess::read);
    if (!file.is_open()) {
        return std::nullopt;
    }
    std::size_t total = 0;
    for (Stage& stage : g_store) {
        // A short read ends the loop: a file of 300 bytes gives 121, 121 and 58, and 300 is
        // returned.
        const std::size_t got = file.read(stage);
        total += got;
        if (got < stage.size()) {
            break;
        }
    }
    return total;
}

void game_route_stage_file(StageFileRoutes routes) { g_routes = routes; }

void game_load_stages() {
    if (g_routes.load != nullptr) {
        g_routes.load();
        return;
    }
    game_load_stages_from(STAGE_FILE_NAME);
}

namespace {

std::vector<std::uint8_t> store_bytes() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(STAGE_FILE_BYTES);
    for (const Stage& stage : g_store) {
        bytes.insert(bytes.end(), stage.begin(), stage.end());
    }
    return bytes;
}

}  // namespace

// Does not consult the routes. The stage pack's save, itself a route, calls this and would recurse
// through game_save_stages.
bool game_save_stages_to(const std::filesystem::path& path, bool create) {
    // A tool's output holds the stages alone; the game's own save keeps whatever the file holds beyond them.
    return pc_files_replace(path, store_bytes(), create ? FileReplace::create : FileReplace::keep_tail);
}

std::optional<std::filesystem::path> game_save_stages() {
    if (g_routes.save != nullptr) {
        return g_routes.save();
    }
    return pc_files_save_data_file(STAGE_FILE_NAME, store_bytes());
}

// Works only on its arguments, so any stage can be examined without disturbing the current clues.
// Filled cells are summed over rows alone; adding the columns would count each cell twice.
int game_clues_of(const Stage& cells, ClueTable& columns, ClueTable& rows) {
    int filled = 0;
    for (int r = 0; r < GRID_SIZE; ++r) {
        filled += runs_of_line([&](int c) { return cells[cell_index(c, r)]; }, rows[static_cast<std::size_t>(r)]);
    }
    for (int c = 0; c < GRID_SIZE; ++c) {
        runs_of_line([&](int r) { return cells[cell_index(c, r)]; }, columns[static_cast<std::size_t>(c)]);
    }
    return filled;
}

void game_derive_clues() {
    assert(current_stage >= 0 && current_stage < STAGE_COUNT);
    solution_filled_count = static_cast<std::int16_t>(
        game_clues_of(g_store[static_cast<std::size_t>(current_stage)], g_column_clues, g_row_clues));
}

void game_reset_board() { g_board.fill(CELL_PLAIN); }

bool game_check_board() {
    bool wrong = false;
    int count = 0;
    for (int r = 0; r < GRID_SIZE; ++r) {
        count += check_line([&](int c) { return g_board[cell_index(c, r)]; }, g_row_clues[static_cast<std::size_t>(r)],
                            wrong);
    }
    for (int c = 0; c < GRID_SIZE; ++c) {
        check_line([&](int r) { return g_board[cell_index(c, r)]; }, g_column_clues[static_cast<std::size_t>(c)],
                   wrong);
    }
    // Without a mismatch, each line's runs are the leading part of its clues, so a missing run can
    // only lower the count. With clues 2, 3, 1 and runs 2, 3, no slot differs but the sum is one
    // short.
    return count == solution_filled_count && !wrong;
}

std::uint8_t game_board_cell(int column, int row) { return g_board[cell_index(column, row)]; }

void game_set_board_cell(int column, int row, std::uint8_t value) { g_board[cell_index(column, row)] = value; }

std::uint8_t game_stage_cell(int column, int row) {
    return g_store[static_cast<std::size_t>(current_stage)][cell_index(column, row)];
}

// Changes the store only; the clues and the filled count stay as they were until derived again.
void game_set_stage_cell(int column, int row, std::uint8_t value) {
    g_store[static_cast<std::size_t>(current_stage)][cell_index(column, row)] = value;
}

void game_fill_stage(std::uint8_t value) { g_store[static_cast<std::size_t>(current_stage)].fill(value); }

std::uint8_t game_row_clue(int row, int slot) {
    return g_row_clues[static_cast<std::size_t>(row)][static_cast<std::size_t>(slot)];
}

std::uint8_t game_column_clue(int column, int slot) {
    return g_column_clues[static_cast<std::size_t>(column)][static_cast<std::size_t>(slot)];
}

// Refers to the store itself, so later loads and edits show through it.
const Stage& game_stage(int stage) { return g_store[static_cast<std::size_t>(stage)]; }

void game_set_stage(int stage, const Stage& cells) { g_store[static_cast<std::size_t>(stage)] = cells; }

const ClueTable& game_row_clues() { return g_row_clues; }

const ClueTable& game_column_clues() { return g_column_clues; }
