// Editor mode end to end: drawing, the fill keys, F2 and playing what was drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/stages.h"
#include "game_harness.h"

namespace {

std::array<std::uint8_t, 121> plain_stage() {
    std::array<std::uint8_t, 121> stage{};
    stage.fill(CELL_PLAIN);
    return stage;
}

constexpr std::string_view LEAVE_BY_EDIT_BUTTON = "click 30 76\nwait 600\nmove 2 196\nwait 50\n";
constexpr std::string_view LEAVE_BY_CHECK_BUTTON = "click 40 120\nwait 600\nmove 2 196\nwait 50\n";

}  // namespace

class EditorTest : public GameTest {
protected:
    std::vector<std::uint8_t> stage_file() const {
        std::ifstream in(data() / "zeplo.stg", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(EditorTest, DrawnCellsSavedWithF2ArePlayedAtOnce) {
    std::array<std::uint8_t, 121> stage = plain_stage();
    stage[60] = CELL_FILLED;  // column 5, row 5
    write_stages(stage);

    std::string script(TO_PLAY);
    script += "key a\nwait 100\nkey 3\nwait 60\n";
    script += click_cell(0, 0) + click_cell(1, 0, true) + click_cell(2, 0);
    script += "key F2\nwait 60\nmove 2 196\nwait 50\ndump editor.dump\n";
    script += LEAVE_BY_EDIT_BUTTON;
    script += "dump played.dump\n";
    ASSERT_EQ(run(script), 0);

    const Dump editor = dump("editor.dump");
    EXPECT_EQ(cell_look(editor, 0, 0), CELL_FILLED);
    EXPECT_EQ(cell_look(editor, 1, 0), CELL_MARKED);
    EXPECT_EQ(cell_look(editor, 2, 0), CELL_FILLED);
    EXPECT_EQ(cell_look(editor, 5, 5), CELL_PLAIN);  // key 3 filled the stage with plain cells first
    // The editor's bar is 3 pixels wide; the two left columns of play mode's bar stay.
    EXPECT_EQ(editor.at(317, 199), STAGE_BAR_COLOUR);
    EXPECT_EQ(editor.at(315, 199), STAGE_BAR_COLOUR);
    // The clues still show the stage as play mode set it up: column 5 holds one run of 1.
    EXPECT_EQ(digit_at(editor, COLUMN_CLUE_X + CELL_PITCH_X * 5, COLUMN_CLUE_Y), 1);

    // F2 wrote the whole store: stage 0 as drawn, the others as they were.
    const std::vector<std::uint8_t> file = stage_file();
    ASSERT_EQ(file.size(), 12100u);
    std::vector<std::uint8_t> expected(12100, CELL_PLAIN);
    expected[0] = CELL_FILLED;   // column 0, row 0
    expected[11] = CELL_MARKED;  // column 1, row 0
    expected[22] = CELL_FILLED;  // column 2, row 0
    EXPECT_EQ(file, expected);

    // Back in play mode the clues are the drawn stage's: row 0 reads 1 1, every other line 0 or 1.
    const Dump played = dump("played.dump");
    EXPECT_EQ(digit_at(played, ROW_CLUE_X, ROW_CLUE_Y), 1);
    EXPECT_EQ(digit_at(played, ROW_CLUE_X + 8, ROW_CLUE_Y), 1);
    EXPECT_EQ(digit_at(played, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y), 0);
    EXPECT_EQ(digit_at(played, COLUMN_CLUE_X + CELL_PITCH_X * 5, COLUMN_CLUE_Y), 0);
    EXPECT_EQ(cell_look(played, 0, 0), CELL_PLAIN);
}

TEST_F(EditorTest, FillKeysChangeTheWholeStageButOnlyF2ChangesTheFile) {
    write_stages(plain_stage());
    const std::vector<std::uint8_t> before = stage_file();

    std::string script(TO_PLAY);
    script += "key a\nwait 100\nkey 1\nwait 60\n";
    script += LEAVE_BY_CHECK_BUTTON;
    script += "dump filled.dump\n";
    script += "key a\nwait 100\nkey 2\nwait 60\nmove 2 196\nwait 50\ndump marked.dump\n";
    script += LEAVE_BY_CHECK_BUTTON;
    script += "dump empty.dump\n";
    ASSERT_EQ(run(script), 0);

    // Key 1: every clue line is the single run 11.
    const Dump filled = dump("filled.dump");
    for (int i = 0; i < GRID_SIZE; ++i) {
        EXPECT_EQ(digit_at(filled, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y * i), 11) << i;
        EXPECT_EQ(digit_at(filled, COLUMN_CLUE_X + CELL_PITCH_X * i, COLUMN_CLUE_Y), 11) << i;
    }
    // Key 2: the editor shows the marked look everywhere; afterwards every clue line is a single 0.
    const Dump marked = dump("marked.dump");
    for (int i = 0; i < GRID_SIZE; ++i) EXPECT_EQ(cell_look(marked, i, 10 - i), CELL_MARKED) << i;
    const Dump empty = dump("empty.dump");
    for (int i = 0; i < GRID_SIZE; ++i) {
        EXPECT_EQ(digit_at(empty, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y * i), 0) << i;
        EXPECT_EQ(digit_at(empty, COLUMN_CLUE_X + CELL_PITCH_X * i, COLUMN_CLUE_Y), 0) << i;
    }
    EXPECT_EQ(stage_file(), before);
}

TEST_F(EditorTest, StageKeysMoveTheEditorWithoutTouchingTheClues) {
    std::array<std::uint8_t, 121> stage = plain_stage();
    stage[0] = CELL_FILLED;
    write_stages(stage);
    std::string script(TO_PLAY);
    // Page Up in the editor shows stage 10 with stage 0's clues; Esc and a do nothing there.
    script += "key a\nwait 100\nkey PgUp\nwait 60\nkey Esc\nwait 60\nkey a\nwait 60\nmove 2 196\nwait 50\n";
    script += "dump editor.dump\n";
    script += LEAVE_BY_EDIT_BUTTON;
    script += "dump played.dump\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_EQ(current_stage, 10);
    const Dump editor = dump("editor.dump");
    EXPECT_EQ(cell_look(editor, 0, 0), CELL_PLAIN);
    EXPECT_EQ(digit_at(editor, ROW_CLUE_X, ROW_CLUE_Y), 1);
    EXPECT_EQ(editor.at(318, 198 - 2 * 10), STAGE_BAR_COLOUR);
    // Leaving sets stage 10 up: no filled cell anywhere.
    EXPECT_EQ(digit_at(dump("played.dump"), ROW_CLUE_X, ROW_CLUE_Y), 0);
}

TEST_F(EditorTest, CellBytesOtherThanTheThreeShowThePlainLookAndCountAsEmpty) {
    std::array<std::uint8_t, 121> stage = plain_stage();
    stage[3 * 11 + 3] = 7;  // from a stage file made elsewhere
    stage[4 * 11 + 4] = CELL_FILLED;
    write_stages(stage);
    std::string script(TO_PLAY);
    script += "key a\nwait 100\nmove 2 196\nwait 50\ndump editor.dump\n";
    ASSERT_EQ(run(script), 0);
    const Dump d = dump("editor.dump");
    EXPECT_EQ(cell_look(d, 3, 3), CELL_PLAIN);
    EXPECT_EQ(cell_look(d, 4, 4), CELL_FILLED);
    EXPECT_EQ(digit_at(d, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y * 3), 0);
    EXPECT_EQ(digit_at(d, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y * 4), 1);
}
