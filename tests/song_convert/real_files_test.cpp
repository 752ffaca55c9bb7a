// Real MIDI files that no one here wrote (Debian's openttd-openmsx music set) convert into songs that the
// game's player plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "convert.h"
#include "song_check.h"
#include "song_play.h"

namespace {

const std::filesystem::path OPENMSX = "/usr/share/games/openttd/baseset/openmsx";

std::vector<std::filesystem::path> real_midi_files() {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(OPENMSX)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(OPENMSX)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConvertRealFile : public ::testing::TestWithParam<std::filesystem::path> {};

// Every one converts (the richest are made to fit), is heard, and never reaches full scale with either core.
TEST_P(ConvertRealFile, ConvertsAndPlaysUnclipped) {
    const ConvertResult r = convert_midi(read_bytes(GetParam()));
    ASSERT_EQ(r.error, "");
    EXPECT_GT(r.notes, 100);
    expect_playable(r.mdi);
    EXPECT_LT(r.peak_db, -1.0);
    EXPECT_LT(r.level_db, -18.0);
    // Some open with several seconds of rest.
    const PlayedSong played = play_song(r.mdi, 8.0);
    const PlayedSong mame = play_song(r.mdi, std::min(r.seconds, 120.0), OplCore::mame);
    EXPECT_EQ(played.result, MDI_OK);
    EXPECT_TRUE(played.playing);
    const auto [low, high] = std::minmax_element(played.samples.begin(), played.samples.end());
    EXPECT_GT(*high - *low, 1000) << "the song is heard";
    EXPECT_FALSE(clips(played.samples));
    EXPECT_FALSE(clips(mame.samples));
}

// keep_on_rolling opens with 6.9 s of two parts alone (MIDI channels 7 and 9), which fixed voices per part
// must not leave out: every second of it is heard on the default core.
TEST(ConvertRealFileIntro, KeepOnRollingOpensWithItsPad) {
    const std::filesystem::path file = OPENMSX / "keep_on_rolling.mid";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "openttd-openmsx is not installed";
    }
    const ConvertResult r = convert_midi(read_bytes(file));
    ASSERT_EQ(r.error, "");
    for (const LeftOutPart& part : r.left_out) {
        EXPECT_NE(part.channel, 6);
        EXPECT_NE(part.channel, 8);
    }
    const PlayedSong played = play_song(r.mdi, 6.0);
    for (int second = 0; second < 6; ++second) {
        const auto from = played.samples.begin() + second * OPL_NATIVE_RATE_HZ;
        EXPECT_GT(rms_db({from, from + OPL_NATIVE_RATE_HZ}), -40.0) << "second " << second;
    }
}

INSTANTIATE_TEST_SUITE_P(OpenMsx, ConvertRealFile, ::testing::ValuesIn(real_midi_files()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& file) {
                             return file.param.stem().string();
                         });
// Without the package there is nothing to try.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConvertRealFile);

}  // namespace
