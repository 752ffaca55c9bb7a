// Start-up with data files missing or damaged: the game runs on, as it always did, without a word.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game_harness.h"
#include "gfx/screen.h"
#include "input/mouse.h"

namespace {

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays to the play screen, dumps it, moves one stage on, dumps again and ends with Esc.
const std::string PLAY_AND_QUIT = std::string(TO_PLAY) +
                                  "wait 50\ndump stage0.dump\nkey Right\nwait 60\nmove 2 196\nwait 50\n"
                                  "dump stage1.dump\nkey Esc\nwait 300\ndump never.dump\n";

}  // namespace

class StartupTest : public GameTest {
protected:
    void expect_ran_to_the_end() {
        EXPECT_TRUE(exists("stage1.dump"));
        EXPECT_FALSE(exists("never.dump"));
    }
};

TEST_F(StartupTest, WithoutTheStageFileEveryStageIsEntirelyFilled) {
    std::filesystem::remove(data() / "zeplo.stg");
    ASSERT_EQ(run(PLAY_AND_QUIT), 0);
    expect_ran_to_the_end();
    const Dump d = dump("stage1.dump");
    EXPECT_EQ(digit_at(d, ROW_CLUE_X, ROW_CLUE_Y), 11);
    EXPECT_EQ(digit_at(d, COLUMN_CLUE_X + CELL_PITCH_X * 10, COLUMN_CLUE_Y), 11);
}

TEST_F(StartupTest, AShortStageFileLeavesTheStagesItDoesNotReachFilled) {
    write_file(data() / "zeplo.stg", std::vector<std::uint8_t>(121, 2));  // stage 0 only, all empty
    ASSERT_EQ(run(PLAY_AND_QUIT), 0);
    expect_ran_to_the_end();
    EXPECT_EQ(digit_at(dump("stage0.dump"), ROW_CLUE_X, ROW_CLUE_Y), 0);
    EXPECT_EQ(digit_at(dump("stage1.dump"), ROW_CLUE_X, ROW_CLUE_Y), 11);
}

TEST_F(StartupTest, DamagedPictureFilesLeaveTheScreenAsItWas) {
    const std::vector<std::uint8_t> pictures = read_file(data() / "zeplo.gpg");
    ASSERT_GT(pictures.size(), 2000u);
    const std::vector<std::vector<std::uint8_t>> damaged{
        {},                                                                    // missing
        std::vector<std::uint8_t>(pictures.begin(), pictures.begin() + 2000),  // cut short
        std::vector<std::uint8_t>(5000, 0x5A),                                 // not a picture file
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        std::filesystem::remove(data() / "zeplo.gpg");
        if (i > 0) write_file(data() / "zeplo.gpg", damaged[i]);
        std::filesystem::remove(file("stage1.dump"));
        ASSERT_EQ(run(PLAY_AND_QUIT), 0) << i;
        expect_ran_to_the_end();
        // The game still draws its stage bar at the right edge.
        EXPECT_EQ(dump("stage1.dump").at(319, 196), STAGE_BAR_COLOUR) << i;
    }
}

TEST_F(StartupTest, DamagedSongFilesLeaveTheGameSilent) {
    write_file(data() / "zeplo0.mdi", std::vector<std::uint8_t>(300, 0xEE));
    write_file(data() / "ZEPLO_IV.MDI", {'M', 'T', 'h', 'd'});
    ASSERT_EQ(run(PLAY_AND_QUIT), 0);
    expect_ran_to_the_end();
}

TEST_F(StartupTest, TheEndOfTheScriptInAnyScreenRunsTheShutDown) {
    // The headless host's end of script stands for a closed window.
    const std::vector<std::pair<const char*, std::string>> endings{
        {"title", "wait 300\n"},
        {"title picture", "wait 1000\nkey Enter\nwait 500\n"},
        {"help", std::string(TO_PLAY) + "click 30 20\nwait 600\n"},
        {"editor", std::string(TO_PLAY) + "key a\nwait 200\n"},
        {"quit dialog", std::string(TO_PLAY) + "click 40 175\nwait 300\n"},
    };
    for (const auto& [screen, script] : endings) {
        ASSERT_EQ(run(script), 0) << screen;
        EXPECT_EQ(mouse_installed, 0) << screen;
        EXPECT_EQ(gfx_page_address(1).data(), gfx_page_address(0).data()) << screen;  // the page was freed
    }
}
