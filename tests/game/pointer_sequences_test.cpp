// Button and pointer sequences as a host delivers them, end to end through the headless host: chords pressed
// and let go a few milliseconds apart, a press that comes with a jump of the pointer, a tap, a press, move and
// release in one instant. Each leaves the cells, or the quit dialog's answer, that the player meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/layout.h"
#include "game/stages.h"
#include "game_harness.h"

namespace {

// The pointer on board cell (c, r), as script text.
std::string at_cell(int column, int row) {
    return std::to_string(BOARD_X + CELL_PITCH_X * column + 8) + " " + std::to_string(BOARD_Y + CELL_PITCH_Y * row + 7);
}

// Both buttons pressed `press_ms` apart on cell (4, 4), held, and let go `release_ms` apart, left first.
std::string chord(int press_ms, int release_ms) {
    return "move " + at_cell(4, 4) + "\nwait 30\ndown left\nwait " + std::to_string(press_ms) +
           "\ndown right\nwait 80\nup left\nwait " + std::to_string(release_ms) + "\nup right\nwait 50\n";
}

struct Cell {
    int column, row, look;
};

struct Sequence {
    const char* what;
    std::string steps;  // script lines once play runs with cells (4, 4), (5, 4) and (6, 4) filled
    std::vector<Cell> cells;
};

}  // namespace

class PointerSequencesTest : public GameTest {};

TEST_F(PointerSequencesTest, EachLeavesTheCellsThePlayerMeant) {
    const std::string both_drag = "move " + at_cell(4, 4) + "\nwait 30\ndown left\nwait 5\ndown right\nwait 30\nmove " +
                                  at_cell(5, 4) + "\nwait 30\nmove " + at_cell(6, 4) +
                                  "\nwait 30\nup left\nwait 5\nup right\nwait 50\n";
    const std::vector<Sequence> sequences{
        {"chord, buttons together", chord(0, 0), {{4, 4, CELL_PLAIN}}},
        {"chord, buttons 5 ms apart", chord(5, 5), {{4, 4, CELL_PLAIN}}},
        {"chord, buttons 10 ms apart", chord(10, 10), {{4, 4, CELL_PLAIN}}},
        // Longer apart than a packet: the right button held alone at the end marks the cell.
        {"chord, buttons 30 ms apart", chord(30, 30), {{4, 4, CELL_MARKED}}},
        {"both-button drag, let go 5 ms apart",
         both_drag,
         {{4, 4, CELL_PLAIN}, {5, 4, CELL_PLAIN}, {6, 4, CELL_PLAIN}}},
        {"right press that comes with a jump",
         "move " + at_cell(2, 2) + "\ndown right\nwait 50\nup right\nwait 50\n",
         {{2, 2, CELL_MARKED}, {4, 4, CELL_FILLED}}},
        {"tap: press and release in one instant",
         "move " + at_cell(2, 2) + "\nwait 30\ndown left\nup left\nwait 50\n",
         {{2, 2, CELL_FILLED}}},
        {"press, move and release in one instant",
         "move " + at_cell(2, 2) + "\nwait 30\ndown right\nmove " + at_cell(3, 2) + "\nup right\nwait 50\n",
         {{2, 2, CELL_MARKED}, {3, 2, CELL_MARKED}}},
    };
    for (const Sequence& s : sequences) {
        std::string script(TO_PLAY);
        for (int c = 4; c <= 6; ++c) script += click_cell(c, 4);
        script += s.steps + "move 2 196\nwait 60\ndump board.dump\n";
        ASSERT_EQ(run(script), 0) << s.what;
        const Dump d = dump("board.dump");
        for (const Cell& cell : s.cells) {
            EXPECT_EQ(cell_look(d, cell.column, cell.row), cell.look)
                << s.what << ": cell " << cell.column << ", " << cell.row;
        }
    }
}

TEST_F(PointerSequencesTest, AChoiceClickedOrTappedWithoutAHoverAnswersTheDialog) {
    struct Answer {
        const char* what;
        std::string steps;  // from the pointer resting on the quit button with the dialog open
        int answer;
    };
    const std::vector<Answer> answers{
        {"click on yes", "move 100 110\ndown left\nwait 300\nup left\n", 1},
        {"tap on yes", "move 100 110\ndown left\nup left\n", 1},
        // The pointer's arrival and the press come as two host events, as a browser delivers them.
        {"tap on yes 1 ms after the pointer arrives", "move 100 110\nwait 1\ndown left\nup left\n", 1},
        {"tap on no", "move 200 110\ndown left\nup left\n", 0},
    };
    for (const Answer& a : answers) {
        std::string script(TO_PLAY);
        script += "move 40 175\nwait 50\nclick 40 175\nwait 300\n" + a.steps + "wait 400\nmove 2 196\nwait 60\n";
        ASSERT_EQ(run(script), 0) << a.what;
        EXPECT_EQ(game_quit_answer, a.answer) << a.what;
    }
}
