// Play mode end to end: marking, the check with its two sounds, the stage keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/layout.h"
#include "game/stages.h"
#include "game_harness.h"

namespace {

// Stage 0 for these tests: the three cells of a short diagonal.
std::array<std::uint8_t, 121> diagonal_stage() {
    std::array<std::uint8_t, 121> stage{};
    stage.fill(CELL_PLAIN);
    for (int i = 0; i < 3; ++i) stage[static_cast<std::size_t>(i * 11 + i)] = CELL_FILLED;
    return stage;
}

// What a board solved at the first check leads to for two seeds: with --seed 3 no ending and stage 65, with
// --seed 14 the ending and then stage 48.
constexpr std::uint16_t SEED_WITHOUT_ENDING = 3;
constexpr int STAGE_AFTER_SEED_3 = 65;
constexpr std::uint16_t SEED_WITH_ENDING = 14;
constexpr int STAGE_AFTER_SEED_14 = 48;

// Where the first sound after `from_s` starts, searched for up to a second.
double onset(const std::function<double(double, double)>& level, double from_s) {
    for (double t = from_s; t < from_s + 1.0; t += 0.002) {
        if (level(t, t + 0.002) > 500.0) return t;
    }
    return -1.0;
}

constexpr std::string_view CHECK_CLICK = "click 40 120\nwait 50\n";

}  // namespace

class PlayTest : public GameTest {
protected:
    double sound_onset(double from_s) {
        return onset([this](double a, double b) { return level(a, b); }, from_s);
    }
};

TEST_F(PlayTest, ClickingThePictureThenCheckPlaysTheRisingToneAndSetsUpARandomStage) {
    write_stages(diagonal_stage());
    const int next_stage = STAGE_AFTER_SEED_3;

    std::string script(TO_PLAY);
    for (int i = 0; i < 3; ++i) script += click_cell(i, i);
    script += "move 2 196\nwait 100\ndump marked.dump\n";  // at 2.2 s
    script += CHECK_CLICK;
    script += "wait 1200\nmove 2 196\nwait 100\ndump next.dump\n";
    ASSERT_EQ(run(script, SEED_WITHOUT_ENDING), 0);

    const Dump marked = dump("marked.dump");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cell_look(marked, i, i), CELL_FILLED);
    EXPECT_EQ(cell_look(marked, 1, 0), CELL_PLAIN);

    // 100 ms of silence, then a tone that climbs from 20 Hz to 98 Hz in 400 ms.
    EXPECT_LT(level(PLAY_STARTS_S, 2.2), 50.0);
    const double start = sound_onset(2.2);
    ASSERT_GT(start, 2.25);
    EXPECT_LT(start, 2.45);
    const double low = crossings_per_s(start, start + 0.18);
    const double high = crossings_per_s(start + 0.2, start + 0.38);
    EXPECT_GT(low, 30.0);
    EXPECT_LT(high, 260.0);
    EXPECT_GT(high, low * 1.4);

    EXPECT_EQ(current_stage, next_stage);
    const Dump fresh = dump("next.dump");
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) EXPECT_EQ(cell_look(fresh, c, r), CELL_PLAIN) << c << "," << r;
    }
    // The stage bar has the new stage's height: 2s + 2 pixels.
    EXPECT_EQ(fresh.at(319, 198 - 2 * next_stage), STAGE_BAR_COLOUR);
    if (next_stage < 99) {
        EXPECT_EQ(fresh.at(319, 197 - 2 * next_stage), 0);
    }
}

TEST_F(PlayTest, AWrongBoardRingsTheBellAndKeepsItsMarks) {
    write_stages(diagonal_stage());
    std::string script(TO_PLAY);
    script += click_cell(0, 0) + click_cell(5, 5, true);
    script += "move 2 196\nwait 100\n";  // at 2.0 s
    script += CHECK_CLICK;
    script += "wait 600\nmove 2 196\nwait 100\ndump kept.dump\n";
    ASSERT_EQ(run(script), 0);

    const double start = sound_onset(2.0);
    ASSERT_GT(start, 0.0);
    EXPECT_LT(start, 2.2);
    // The BIOS beep: 896 Hz for a quarter of a second, twice as many zero crossings.
    EXPECT_NEAR(crossings_per_s(start + 0.02, start + 0.2), 1792.0, 180.0);
    EXPECT_LT(level(start + 0.3, start + 0.5), 50.0);

    EXPECT_EQ(current_stage, 0);
    const Dump kept = dump("kept.dump");
    EXPECT_EQ(cell_look(kept, 0, 0), CELL_FILLED);
    EXPECT_EQ(cell_look(kept, 5, 5), CELL_MARKED);
    EXPECT_EQ(cell_look(kept, 1, 1), CELL_PLAIN);
}

TEST_F(PlayTest, BothButtonsMakeACellPlainAgainAndCluesShowTheStage) {
    write_stages(diagonal_stage());
    std::string script(TO_PLAY);
    script += click_cell(4, 4);
    script += "move 160 72\ndown left\ndown right\nwait 50\nup left\nup right\nwait 50\n";
    script += "move 2 196\nwait 100\ndump plain.dump\n";
    ASSERT_EQ(run(script), 0);
    const Dump d = dump("plain.dump");
    EXPECT_EQ(cell_look(d, 4, 4), CELL_PLAIN);
    // Rows 0..2 hold one run of 1; the others a single 0. The column clues likewise.
    for (int r = 0; r < GRID_SIZE; ++r) {
        EXPECT_EQ(digit_at(d, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y * r), r < 3 ? 1 : 0) << "row " << r;
        EXPECT_EQ(digit_at(d, COLUMN_CLUE_X + CELL_PITCH_X * r, COLUMN_CLUE_Y), r < 3 ? 1 : 0) << "column " << r;
    }
}

TEST_F(PlayTest, StageKeysMoveWithinTheirLimits) {
    struct Case {
        const char* keys;
        int stage;
    };
    const std::vector<Case> cases{
        {"Left", 0},           {"Down", 0},
        {"PgDn", 0},           {"Right", 1},
        {"Up Up", 2},          {"End", 99},
        {"End Up", 99},        {"End Right", 99},
        {"End Down", 98},      {"End PgUp", 99},
        {"End PgDn PgDn", 79}, {"PgUp PgUp Home", 0},
        {"Right PgDn", 1},     {"End PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn", 9},
        {"A Right", 1},
    };
    for (const Case& c : cases) {
        std::string script(TO_PLAY);
        std::string keys = c.keys;
        for (std::size_t at = 0; at <= keys.size();) {
            const std::size_t end = std::min(keys.find(' ', at), keys.size());
            script += "key " + keys.substr(at, end - at) + "\nwait 60\n";
            at = end + 1;
        }
        ASSERT_EQ(run(script), 0) << c.keys;
        EXPECT_EQ(current_stage, c.stage) << c.keys;
    }
}

TEST_F(PlayTest, ARefusedMoveKeepsTheMarksAndHomeAtStageZeroClearsThem) {
    write_stages(diagonal_stage());
    std::string script(TO_PLAY);
    script += click_cell(3, 3) + "key Left\nwait 60\nkey PgDn\nwait 60\nmove 2 196\nwait 50\ndump kept.dump\n";
    script += "key Home\nwait 60\nmove 2 196\nwait 50\ndump cleared.dump\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_EQ(cell_look(dump("kept.dump"), 3, 3), CELL_FILLED);
    EXPECT_EQ(cell_look(dump("cleared.dump"), 3, 3), CELL_PLAIN);
}

TEST_F(PlayTest, EscEndsTheProgramAtOnce) {
    std::string script(TO_PLAY);
    script += "key Esc\nwait 500\ndump never.dump\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_FALSE(exists("never.dump"));
}

TEST_F(PlayTest, OneSolvedStageInTwentyShowsTheEndingPicture) {
    // A stage without filled cells is solved by the check on the untouched board.
    std::array<std::uint8_t, 121> empty{};
    empty.fill(CELL_MARKED);
    write_stages(empty);

    std::string script(TO_PLAY);
    script += "move 2 196\nwait 50\ndump play.dump\n";
    script += CHECK_CLICK;
    script += "wait 1000\ndump ending.dump\nclick 160 100\nwait 600\nmove 2 196\nwait 50\ndump back.dump\n";
    ASSERT_EQ(run(script, SEED_WITH_ENDING), 0);

    const Dump play = dump("play.dump");
    const Dump ending = dump("ending.dump");
    const Dump back = dump("back.dump");
    // The ending picture fills the screen: most of it differs from the play screen.
    int differing = 0;
    for (std::size_t i = 0; i < play.frame.size(); ++i) differing += play.frame[i] != ending.frame[i];
    EXPECT_GT(differing, 32000);
    // After it the play screen is back with the program palette and the next stage set up.
    EXPECT_EQ(back.dac, play.dac);
    EXPECT_EQ(current_stage, STAGE_AFTER_SEED_14);
    EXPECT_EQ(cell_look(back, 0, 0), CELL_PLAIN);
}

TEST_F(PlayTest, HeldButtonsRepeatEveryPassADragMarksAndAHeldCheckBeepsAgain) {
    write_stages(diagonal_stage());
    std::string script(TO_PLAY);
    // A stroke with the right button across row 6, columns 2..7.
    script += "move 128 100\ndown right\nwait 20\n";
    for (int c = 3; c <= 7; ++c) script += "move " + std::to_string(96 + 16 * c) + " 100\nwait 20\n";
    script += "up right\nwait 50\nmove 2 196\nwait 50\ndump stroke.dump\n";  // at 2.04 s
    script += "move 40 120\nwait 20\ndown left\nwait 700\nup left\nwait 600\n";
    ASSERT_EQ(run(script), 0);
    const Dump d = dump("stroke.dump");
    for (int c = 0; c < GRID_SIZE; ++c) EXPECT_EQ(cell_look(d, c, 6), c >= 2 && c <= 7 ? CELL_MARKED : CELL_PLAIN) << c;
    // The bell again and again while the check button is held, not once.
    const double start = sound_onset(2.05);
    ASSERT_GT(start, 0.0);
    EXPECT_GT(level(start + 0.3, start + 0.45), 500.0);
    EXPECT_NEAR(crossings_per_s(start + 0.3, start + 0.45), 1792.0, 180.0);
}
