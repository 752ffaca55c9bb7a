// A stage pack named with --stages: played instead of the data directory's stage file, and saved to by F2.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/layout.h"
#include "game/stages.h"
#include "game_harness.h"

namespace {

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

const std::string EMPTY_ROW = "...........\n";

std::string rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row;
    return text;
}

constexpr std::string_view CHECK_CLICK = "click 40 120\nwait 50\n";
constexpr std::string_view LEAVE_EDITOR = "click 30 76\nwait 600\nmove 2 196\nwait 50\n";

}  // namespace

using StagePackTest = GameTest;

TEST_F(StagePackTest, ASourceIsPlayedAndF2WritesItBackAsASource) {
    const std::filesystem::path pack = file("pack.txt");
    write_text(pack, "# needs guessing\nstage 0: Dot\n" + rows(5, EMPTY_ROW) + ".....#.....\n" + rows(5, EMPTY_ROW) +
                         "\nstage 1: Bar\n###########\n" + rows(10, EMPTY_ROW));
    const std::string data_stages = read_text(data() / "zeplo.stg");

    std::string script(TO_PLAY);
    script += "dump start.dump\n" + click_cell(5, 5) + std::string(CHECK_CLICK);
    script += "wait 1200\nkey Home\nwait 100\nkey a\nwait 100\n" + click_cell(0, 0);
    script += "key F2\nwait 60\n" + std::string(LEAVE_EDITOR);
    ASSERT_EQ(run(script, 3, pack), 0);

    // The pack's stage 0 is on the board: one run of 1 in column 5 and row 5, nothing elsewhere.
    const Dump start = dump("start.dump");
    EXPECT_EQ(digit_at(start, COLUMN_CLUE_X + CELL_PITCH_X * 5, COLUMN_CLUE_Y), 1);
    EXPECT_EQ(digit_at(start, COLUMN_CLUE_X, COLUMN_CLUE_Y), 0);
    EXPECT_EQ(digit_at(start, ROW_CLUE_X, ROW_CLUE_Y + CELL_PITCH_Y * 5), 1);
    // Solved: the rising tone, from about 20 Hz towards 98 Hz.
    double tone_s = PLAY_STARTS_S;
    while (tone_s < PLAY_STARTS_S + 1.0 && level(tone_s, tone_s + 0.002) < 500.0) tone_s += 0.002;
    ASSERT_LT(tone_s, PLAY_STARTS_S + 1.0);
    EXPECT_GT(crossings_per_s(tone_s + 0.2, tone_s + 0.38), crossings_per_s(tone_s, tone_s + 0.18) * 1.4);

    // F2 wrote the pack back as a source, with its titles and the cell drawn; the data directory's file stayed.
    EXPECT_EQ(read_text(pack), "stage 0: Dot\n#..........\n" + rows(4, EMPTY_ROW) + ".....#.....\n" +
                                   rows(5, EMPTY_ROW) + "\nstage 1: Bar\n###########\n" + rows(10, EMPTY_ROW));
    EXPECT_EQ(read_text(data() / "zeplo.stg"), data_stages);
}

TEST_F(StagePackTest, AStageFileIsSavedInPlaceAndABadPackIsRefused) {
    const std::filesystem::path pack = file("pack.stg");
    std::string bytes(STAGE_FILE_BYTES, '\2');
    write_text(pack, bytes);
    std::string script(TO_PLAY);
    script += "key a\nwait 100\n" + click_cell(3, 4) + "key F2\nwait 60\n" + std::string(LEAVE_EDITOR);
    ASSERT_EQ(run(script, 3, pack), 0);
    bytes[3 * GRID_SIZE + 4] = '\0';
    EXPECT_EQ(read_text(pack), bytes);

    write_text(pack, "a stage file of the wrong size");
    EXPECT_EQ(run(script, 3, pack), 2);
    EXPECT_EQ(run(script, 3, file("missing.stg")), 2);
    EXPECT_EQ(run(script, 3, "/dev/zero"), 2);  // read no further than a source may reach
    EXPECT_FALSE(std::filesystem::exists(file("missing.stg")));
}
