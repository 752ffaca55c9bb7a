// Clue derivation, the board check and the stage file's layout on load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "game/stages.h"
#include "picture.h"
#include "platform/devices/files.h"

namespace {

using Runs = std::vector<int>;

// Collects the nonzero slots in order. Zero marks an unused slot, so the result is the same
// wherever the unused ones sit, and a row without filled cells gives an empty list.
Runs row_runs(int row) {
    Runs runs;
    for (int slot = 0; slot < CLUE_SLOTS; ++slot) {
        if (game_row_clue(row, slot) != 0) {
            runs.push_back(game_row_clue(row, slot));
        }
    }
    return runs;
}

// Works as row_runs does, for the clues above a column.
Runs column_runs(int column) {
    Runs runs;
    for (int slot = 0; slot < CLUE_SLOTS; ++slot) {
        if (game_column_clue(column, slot) != 0) {
            runs.push_back(game_column_clue(column, slot));
        }
    }
    return runs;
}

// The game code under test keeps its stages, current stage, clues and board in shared state, so
// each test begins by resetting the stages and then builds what else it needs. The clues stay as
// last derived: changing the board or the current stage doesn't update them.
class Stages : public ::testing::Test {
protected:
    void SetUp() override { game_stages_init(); }

    // Puts the picture into stage 3 and sets that stage up as play mode does.
    static void set_up(const Stage& cells) {
        // The order matters: game_derive_clues reads the current stage, so the picture must be
        // stored and stage 3 selected before it runs. The board is then cleared for the test to
        // mark.
        game_set_stage(3, cells);
        current_stage = 3;
        game_derive_clues();
        game_reset_board();
    }

    // Writes all 121 cells, so nothing of an earlier board remains. The clues aren't touched,
    // which lets a test hold a changed board against the clues from set_up.
    static void mark_board(const Stage& cells) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            for (int row = 0; row < GRID_SIZE; ++row) {
                game_set_board_cell(column, row, cells[cell_at(column, row)]);
            }
        }
    }
};

// Has 82 filled cells. Tests below depend on its shape: row 5 is full, row 3 has the runs 3, 1, 3,
// and column 10 is filled from row 3 to row 7.
const Stage FACE = picture({
    "...#####...",
    "..#######..",
    ".#########.",
    "###..#..###",
    "###..#..###",
    "###########",
    "##.#####.##",
    "###.###.###",
    ".###...###.",
    "..#######..",
    "...#####...",
});

TEST_F(Stages, InitLeavesEveryStageEntirelyFilled) {
    game_derive_clues();
    EXPECT_EQ(solution_filled_count, GRID_CELLS);
    for (int line = 0; line < GRID_SIZE; ++line) {
        EXPECT_EQ(row_runs(line), Runs{11});
        EXPECT_EQ(column_runs(line), Runs{11});
    }
    game_reset_board();
    EXPECT_FALSE(game_check_board());
    game_fill_stage(CELL_FILLED);
    mark_board(game_stage(0));
    EXPECT_TRUE(game_check_board());
}

TEST_F(Stages, EmptyStageHasZeroCluesAndAcceptsAnUntouchedBoard) {
    Stage empty{};
    // Marked cells count as empty, so a stage made only of marks has no runs at all.
    empty.fill(CELL_MARKED);
    set_up(empty);
    EXPECT_EQ(solution_filled_count, 0);
    for (int line = 0; line < GRID_SIZE; ++line) {
        for (int slot = 0; slot < CLUE_SLOTS; ++slot) {
            EXPECT_EQ(game_row_clue(line, slot), 0);
            EXPECT_EQ(game_column_clue(line, slot), 0);
        }
    }
    EXPECT_TRUE(game_check_board());
    // With no clues to meet, a single filled cell is already one too many.
    game_set_board_cell(10, 10, CELL_FILLED);
    EXPECT_FALSE(game_check_board());
}

TEST_F(Stages, DerivesRunsInOrderIncludingSixRunsAndRunsAtTheEdge) {
    set_up(picture({
        "#..........",
        "...........",
        "#.###.##..#",
        "...........",
        "#.........#",
        "...........",
        "#..........",
        "......#####",
        "#..........",
        "...........",
        "#.........#",
    }));
    EXPECT_EQ(column_runs(0), (Runs{1, 1, 1, 1, 1, 1}));  // all six slots used
    EXPECT_EQ(row_runs(2), (Runs{1, 3, 2, 1}));
    EXPECT_EQ(row_runs(7), Runs{5});  // reaches the right edge
    EXPECT_EQ(column_runs(10), (Runs{1, 1, 1, 1}));
    EXPECT_EQ(row_runs(1), Runs{});
    // The sum takes column 0 first, then what rows 2, 4, 7 and 10 add to it: 3 + 2 + 1, 1, 5 and
    // 1, which makes 19.
    EXPECT_EQ(solution_filled_count, 6 + 6 + 1 + 5 + 1);
}

TEST_F(Stages, BytesOtherThanCellValuesCountAsEmpty) {
    Stage cells = FACE;
    // Row 5 is full in FACE, so losing columns 0 and 1 to unknown values leaves one run of 9.
    cells[cell_at(0, 5)] = 7;
    cells[cell_at(1, 5)] = 255;
    set_up(cells);
    EXPECT_EQ(row_runs(5), Runs{9});
    mark_board(cells);
    EXPECT_TRUE(game_check_board());
}

TEST_F(Stages, AcceptsTheSolutionWhateverMarksTheEmptyCellsCarry) {
    set_up(FACE);
    Stage board = FACE;
    for (std::size_t i = 0; i < board.size(); ++i) {
        if (board[i] != CELL_FILLED) {
            board[i] = i % 3 == 0 ? CELL_MARKED : CELL_PLAIN;
        }
    }
    mark_board(board);
    EXPECT_TRUE(game_check_board());
}

TEST_F(Stages, RefusesEveryBoardWithOneCellMoreOrOneCellLess) {
    set_up(FACE);
    for (std::size_t i = 0; i < FACE.size(); ++i) {
        Stage board = FACE;
        // Each flip changes the total from 82 to 81 or 83. A removed cell becomes marked, which
        // must count the same as plain.
        board[i] = board[i] == CELL_FILLED ? CELL_MARKED : CELL_FILLED;
        mark_board(board);
        EXPECT_FALSE(game_check_board()) << "cell " << i;
    }
}

TEST_F(Stages, RefusesRunsOfTheRightTotalInTheWrongPlaces) {
    set_up(FACE);
    // Row 3 "###..#..###" as "##..##..###": the same cells per row, the runs differ.
    Stage board = FACE;
    // Row 3 keeps its seven filled cells while its runs go from 3, 1, 3 to 2, 2, 3, so a check of
    // totals alone would accept this board.
    board[cell_at(2, 3)] = CELL_PLAIN;
    board[cell_at(4, 3)] = CELL_FILLED;
    mark_board(board);
    EXPECT_FALSE(game_check_board());
    // Losing the run that ends on the right edge is caught by the count.
    board = FACE;
    // Row 6 loses its last run of 2 outright and row 5 shrinks from 11 to 10, so 82 filled cells
    // become 79.
    board[cell_at(10, 5)] = CELL_PLAIN;
    board[cell_at(10, 6)] = CELL_PLAIN;
    board[cell_at(9, 6)] = CELL_PLAIN;
    mark_board(board);
    EXPECT_FALSE(game_check_board());
}

TEST_F(Stages, AcceptsAnotherPictureWithTheSameClues) {
    // The two diagonals of a 2 x 2 square show the same clues.
    Stage stage{};
    stage.fill(CELL_PLAIN);
    stage[cell_at(4, 4)] = CELL_FILLED;
    stage[cell_at(5, 5)] = CELL_FILLED;
    set_up(stage);
    // The board gets the diagonal that the stage doesn't have. Each line involved still shows a
    // single 1, and the check goes by clues, not by the stored picture.
    game_set_board_cell(5, 4, CELL_FILLED);
    game_set_board_cell(4, 5, CELL_FILLED);
    EXPECT_TRUE(game_check_board());
}

TEST_F(Stages, RandomPicturesAreAcceptedAndTheirShiftsRefused) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Stage cells{};
        for (std::uint8_t& cell : cells) {
            cell = random() % 2 == 0 ? CELL_FILLED : CELL_PLAIN;
        }
        set_up(cells);
        mark_board(cells);
        EXPECT_TRUE(game_check_board());
        // Moving one filled cell within its row to an empty one keeps the counts but breaks a clue
        // unless the runs happen to stay the same.
        const int row = static_cast<int>(random() % GRID_SIZE);
        // Tries each move of a filled cell to an empty place in the chosen row. With 5 filled
        // cells that is 5 * 6 = 30 boards.
        for (int from = 0; from < GRID_SIZE; ++from) {
            for (int to = 0; to < GRID_SIZE; ++to) {
                Stage moved = cells;
                // This also skips from == to, since one cell can't be both filled and empty.
                if (moved[cell_at(from, row)] != CELL_FILLED || moved[cell_at(to, row)] == CELL_FILLED) {
                    continue;
                }
                std::swap(moved[cell_at(from, row)], moved[cell_at(to, row)]);
                ClueTable columns{};
                ClueTable rows{};
                // The clues of the moved picture go into local tables, so those derived by set_up
                // stay in force for game_check_board.
                game_clues_of(moved, columns, rows);
                mark_board(moved);
                EXPECT_EQ(game_check_board(), columns == game_column_clues() && rows == game_row_clues());
            }
        }
    }
}

TEST_F(Stages, PlainAccessReachesTheCurrentStageColumnByColumn) {
    current_stage = 42;
    game_set_stage_cell(1, 1, CELL_MARKED);
    // Column 1, row 1 is index 1 * 11 + 1 = 12.
    EXPECT_EQ(game_stage(42)[12], CELL_MARKED);
    EXPECT_EQ(game_stage_cell(1, 1), CELL_MARKED);
    EXPECT_EQ(game_stage(41)[12], CELL_FILLED);
    game_fill_stage(CELL_PLAIN);
    EXPECT_EQ(std::count(game_stage(42).begin(), game_stage(42).end(), CELL_PLAIN), GRID_CELLS);
    game_set_board_cell(3, 9, CELL_MARKED);
    EXPECT_EQ(game_board_cell(3, 9), CELL_MARKED);
    EXPECT_EQ(game_board_cell(9, 3), CELL_PLAIN);
}

// Gives each test an empty data directory named after it, so one test's stage file can't be loaded
// by another.
class StageFileLoad : public Stages {
protected:
    void SetUp() override {
        Stages::SetUp();
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("load-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left; a stale stage file would spoil the
        // test that expects none.
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        pc_files_set_data_dir(directory_);
    }
    void TearDown() override {
        // The data directory is pointed elsewhere before the folder it named is deleted.
        pc_files_set_data_dir(".");
        std::filesystem::remove_all(directory_);
    }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before a load reads it.
        std::ofstream(directory_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path directory_;
};

TEST_F(StageFileLoad, ReadsStageColumnRowAtTheirOffsets) {
    std::vector<std::uint8_t> bytes(STAGE_FILE_BYTES, CELL_PLAIN);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        // A cell's offset is stage * 121 + column * 11 + row.
        bytes[static_cast<std::size_t>(stage * GRID_CELLS + 12)] = CELL_FILLED;  // column 1, row 1
    }
    // This is offset 11,979 + 113 = 12,092 of 12,100. A mark isn't counted as filled, so stage 99
    // still has a count of 1.
    bytes[static_cast<std::size_t>(99 * GRID_CELLS + 10 * GRID_SIZE + 3)] = CELL_MARKED;  // column 10, row 3
    write("ZEPLO.STG", bytes);  // found whatever the case of the name
    game_load_stages();
    // The loop counts with the game's own current_stage, so each round derives the clues of the
    // stage it has reached.
    for (current_stage = 0; current_stage < STAGE_COUNT; ++current_stage) {
        game_derive_clues();
        ASSERT_EQ(solution_filled_count, 1);
        EXPECT_EQ(game_stage_cell(1, 1), CELL_FILLED);
        EXPECT_EQ(game_row_clue(1, 0), 1);
        EXPECT_EQ(game_column_clue(1, 0), 1);
    }
    // The loop left current_stage at 100, one past the last stage.
    current_stage = 99;
    EXPECT_EQ(game_stage_cell(10, 3), CELL_MARKED);
}

TEST_F(StageFileLoad, ShortOrMissingFileLeavesTheRestFilled) {
    // Nothing has been written yet, so this load finds no file and the stages keep their filled
    // state from init.
    game_load_stages();
    EXPECT_EQ(game_stage(0), Stage{});

    // These 126 bytes cover stage 0 and the first five cells of stage 1, so index 5 is the first
    // cell the file doesn't reach.
    write("zeplo.stg", std::vector<std::uint8_t>(GRID_CELLS + 5, CELL_PLAIN));
    game_load_stages();
    Stage plain{};
    plain.fill(CELL_PLAIN);
    EXPECT_EQ(game_stage(0), plain);
    EXPECT_EQ(std::count(game_stage(1).begin(), game_stage(1).end(), CELL_PLAIN), 5);
    EXPECT_EQ(game_stage(1)[5], CELL_FILLED);
    EXPECT_EQ(game_stage(99), Stage{});
    // The return value is the number of bytes read, so a caller can tell a short file from a full
    // one.
    EXPECT_EQ(game_load_stages_from("zeplo.stg"), GRID_CELLS + 5);
}

}  // namespace
