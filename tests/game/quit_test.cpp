// The quit dialog end to end, answered with keys and with the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/quit_dialog.h"
#include "game/game_state.h"
#include "game_harness.h"
#include "input/mouse.h"

namespace {

constexpr std::string_view OPEN_DIALOG = "click 40 175\nwait 300\n";
// A press on a choice: the click hook waits 200 ms inside the mouse handler, so the release comes after it.
std::string press_at(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 60\ndown left\nwait 300\nup left\n";
}

struct Answer {
    const char* name;
    std::string steps;  // script lines after the dialog opened
    int answer;
    bool screen_kept = true;  // false where the held button goes on to mark a board cell afterwards
};

}  // namespace

class QuitTest : public GameTest {};

TEST_F(QuitTest, KeysAndPointerAnswerTheDialog) {
    const std::vector<Answer> answers{
        {"Enter at once", "key Enter\n", 0},
        {"Left Enter", "key Left\nwait 60\nkey Enter\n", 1},
        {"Left Right Enter", "key Left\nwait 60\nkey Right\nwait 60\nkey Enter\n", 0},
        {"Left Left Enter", "key Left\nwait 60\nkey Left\nwait 60\nkey Enter\n", 1},
        {"Esc and Space only redraw", "key Left\nwait 60\nkey Esc\nwait 60\nkey Space\nwait 60\nkey Enter\n", 1},
        {"press on yes", press_at(100, 110), 1},
        {"press on no", press_at(200, 110), 0, false},
        {"press between the choices", press_at(150, 110) + "wait 100\nkey Enter\n", 0},
        {"on the outline plants nothing", "move 100 110\nwait 60\n" + press_at(88, 110) + "wait 100\nkey Enter\n", 1},
        {"dragged from the quit button onto yes", "down left\nwait 60\nmove 100 110\nwait 400\nup left\n", 0, false},
    };
    for (const Answer& a : answers) {
        std::string script(TO_PLAY);
        script += "move 40 175\nwait 50\ndump before.dump\n";
        script += OPEN_DIALOG;
        script += "dump dialog.dump\n" + a.steps + "wait 400\nmove 40 175\nwait 60\ndump after.dump\n";
        std::filesystem::remove(file("after.dump"));
        ASSERT_EQ(run(script), 0) << a.name;
        EXPECT_EQ(game_quit_answer, a.answer) << a.name;
        // Yes ends the program at the end of that pass; no goes on with the screen as it was.
        EXPECT_EQ(exists("after.dump"), a.answer == 0) << a.name;
        if (a.answer == 0) {
            if (a.screen_kept) {
                EXPECT_EQ(dump("after.dump").frame, dump("before.dump").frame) << a.name;
            }
            EXPECT_EQ(mouse_on_move, nullptr) << a.name;
            EXPECT_EQ(mouse_on_left, nullptr) << a.name;
        }
    }
}

TEST_F(QuitTest, TheDialogOpensWithTheHighlightOnNo) {
    std::string script(TO_PLAY);
    script += OPEN_DIALOG;
    script += "move 2 196\nwait 60\ndump dialog.dump\nkey Enter\nwait 300\n";
    ASSERT_EQ(run(script), 0);
    const Dump d = dump("dialog.dump");
    // The window's face, the highlight outline around no in colour 9, none around yes.
    EXPECT_EQ(d.at(70, 125), 7);
    EXPECT_EQ(d.at(QUIT_CHOICE_X[0], 110), 9);
    EXPECT_EQ(d.at(QUIT_CHOICE_X[0] + 50, 101), 9);
    EXPECT_EQ(d.at(QUIT_CHOICE_X[1], 110), 7);
}
