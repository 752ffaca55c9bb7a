#pragma once
// Stages, board and clues: the store of 100 stages and its file, the board the player marks, the row and
// column clues of the current stage and the judgement of a board. Nothing here draws. Main line only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

inline constexpr int GRID_SIZE = 11;                      // cells per row and per column
inline constexpr int GRID_CELLS = GRID_SIZE * GRID_SIZE;  // 121 cells of a stage or the board
inline constexpr int CLUE_SLOTS = 6;                      // runs a line of 11 cells can hold at most
inline constexpr int STAGE_COUNT = 100;                   // stages in the store and the file

// Cell values of a stage and of the board. Only CELL_FILLED counts as filled; every other byte is empty.
inline constexpr std::uint8_t CELL_FILLED = 0;  // part of the picture / marked filled by the player
inline constexpr std::uint8_t CELL_MARKED = 1;  // empty / marked empty by the player
inline constexpr std::uint8_t CELL_PLAIN = 2;   // empty / untouched

// 121 cell bytes, column by column: column c, row r at c * 11 + r (index 11 is the top of column 1).
using Stage = std::array<std::uint8_t, GRID_CELLS>;
// The player's marks for current_stage, in the same order as a Stage.
using Board = std::array<std::uint8_t, GRID_CELLS>;
// The stage store: 100 stages back to back, the image of zeplo.stg (stage n at byte n * 121, no header).
using StageFile = std::array<Stage, STAGE_COUNT>;
// 11 lines of 6 slots: slot k holds the length (1..11) of the line's (k+1)-th run, 0 after the last run.
using ClueTable = std::array<std::array<std::uint8_t, CLUE_SLOTS>, GRID_SIZE>;

inline constexpr std::size_t STAGE_FILE_BYTES = sizeof(StageFile);  // 12,100
static_assert(STAGE_FILE_BYTES == 12100);

inline constexpr std::string_view STAGE_FILE_NAME = "zeplo.stg";  // in the data directory, case ignored

// The stage on screen in play or editor mode, 0..99; 0 at start.
extern std::int16_t current_stage;
// Filled cells of stage current_stage as of the last game_derive_clues(), 0..121.
extern std::int16_t solution_filled_count;

// Resets the module: store all 0 (every stage entirely filled), board all CELL_PLAIN, clues and
// solution_filled_count 0, current_stage 0.
void game_stages_init();

// Reads up to 12,100 bytes of zeplo.stg into the store; stages the file does not reach keep their bytes.
// A missing or short file is not reported. With a stage pack open (game/stage_pack.h), its stages instead.
void game_load_stages();
// Where game_load_stages and game_save_stages go instead of zeplo.stg: the stage pack plants its own load and
// save here when it opens and takes them back (nullptr) when it closes.
struct StageFileRoutes {
    void (*load)() = nullptr;
    std::optional<std::filesystem::path> (*save)() = nullptr;
};
void game_route_stage_file(StageFileRoutes routes);
// Writes the store over the existing zeplo.stg (never creates it) as pc_files_save_data_file does: replaced as
// a whole where that keeps the file as the player set it, else written in place; bytes the file holds beyond
// 12,100 are kept; a shipped zeplo.stg is never written, the player's own copy is. A missing, unwritable or
// irregular file is left as it is, with one line on stderr. With a stage pack open, the pack's file instead.
// The path written (the game shows it to the player in the window's title), or nothing.
std::optional<std::filesystem::path> game_save_stages();

// The same for a file of any name or path (tools). The load returns the bytes read (0..12,100), or nothing
// when the file cannot be opened. The save with create false is game_save_stages() for that path; with
// create true it writes a file of exactly the 12,100 bytes of the store, made when missing (a tool's
// output). It returns false when nothing was written, after one line on stderr.
std::optional<std::size_t> game_load_stages_from(std::string_view name);
bool game_save_stages_to(const std::filesystem::path& path, bool create);

// Fills both clue tables and solution_filled_count from stage current_stage of the store.
void game_derive_clues();
// Sets all 121 board cells to CELL_PLAIN.
void game_reset_board();
// True when every row and column of the board shows exactly its clue runs (any picture with the clues).
bool game_check_board();

// Plain access; column and row 0..10, slot 0..5, stage 0..99. Stage cells are those of current_stage.
std::uint8_t game_board_cell(int column, int row);
void game_set_board_cell(int column, int row, std::uint8_t value);
std::uint8_t game_stage_cell(int column, int row);
void game_set_stage_cell(int column, int row, std::uint8_t value);
void game_fill_stage(std::uint8_t value);  // all 121 cells of stage current_stage
std::uint8_t game_row_clue(int row, int slot);
std::uint8_t game_column_clue(int column, int slot);
const Stage& game_stage(int stage);
void game_set_stage(int stage, const Stage& cells);
const ClueTable& game_row_clues();
const ClueTable& game_column_clues();

// The clue runs of any stage, as game_derive_clues() finds them; returns its filled cells (0..121).
int game_clues_of(const Stage& cells, ClueTable& columns, ClueTable& rows);
