// zeplo-song: render through the game's player and chip, dump with the player's reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "program_run.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

// A pure tone: the modulator silent, the carrier a sine at the note's own frequency, held at full level.
Bytes sine_timbre(std::uint8_t voice) {
    Bytes data{voice};
    append(data, {0, 1, 0, 15, 0, 1, 0, 0, 63, 0, 0, 0, 1});  // modulator
    append(data, {0, 1, 0, 15, 0, 1, 0, 0, 0, 0, 0, 0, 0});   // carrier
    append(data, {0, 0});                                     // waves
    return data;
}

class SongToolTest : public SoundRig {
protected:
    static ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), ZEPLO_SONG_TOOL);
        return run_program(args);
    }
};

TEST_F(SongToolTest, RenderSoundsKey69At440Hz) {
    const std::string file = write_song(
        "a440.mdi",
        song(120, {track({event(0, tempo(500'000)), event(0, adlib(1, sine_timbre(0))), event(0, {0x90, 69, 127}),
                          event(480, {0x80, 69, 0}), event(0, end_of_track())})}));
    for (const char* core : {"nuked", "mame"}) {
        const std::string wav = (dir_ / "a440.wav").string();
        const ProgramRun rendered = run({"render", file, wav, "--seconds", "1.5", "--opl", core});
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        const WavSound sound = pc_wav_read(wav);
        EXPECT_EQ(sound.rate_hz, OPL_NATIVE_RATE_HZ);
        EXPECT_EQ(sound.samples.size(), 74'574u);  // 1.5 s
        // The note is held from the start to 2 s (480 ticks at 240 a second): measure a second of it.
        const double hz = measure_hz(sound.samples, sound.rate_hz, 10'000, 10'000 + OPL_NATIVE_RATE_HZ);
        std::cout << "key 69 with the " << core << " core: " << hz << " Hz\n";
        RecordProperty(std::string("hz_") + core, std::to_string(hz));
        EXPECT_NEAR(hz, 440.0, 0.1) << core;
    }
}

TEST_F(SongToolTest, DumpListsEveryEventWithItsTime) {
    const std::string file = write_song("example.mdi", example_song());
    const ProgramRun dumped = run({"dump", file});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const std::string& out = dumped.out;
    EXPECT_NE(out.find("41 bytes, 1 tracks, division 120"), std::string::npos) << out;
    EXPECT_NE(out.find("0  @23     tempo 500000 us per quarter note"), std::string::npos) << out;
    EXPECT_NE(out.find("0  @30     note-on ch 0 60 100"), std::string::npos) << out;
    EXPECT_NE(out.find("120  @34     note-off ch 0 60 0"), std::string::npos) << out;
    EXPECT_NE(out.find("120  @38     end of track"), std::string::npos) << out;
}

TEST_F(SongToolTest, BadFilesGetOneLineAndFail) {
    const std::string file = write_song("bad.mdi", song(120, {track({event(0, {0x90, 60, 100})})}));
    const std::string expected = "zeplo-song: " + cli_quoted(file) + ": offset 26: track has no end-of-track event\n";
    const ProgramRun dumped = run({"dump", file});
    EXPECT_EQ(dumped.status, 1);
    EXPECT_EQ(dumped.err, expected);
    const ProgramRun rendered = run({"render", file, (dir_ / "bad.wav").string()});
    EXPECT_EQ(rendered.status, 1);
    EXPECT_EQ(rendered.err, expected);
    // A bad value is a wrong command line, whatever the file holds.
    const ProgramRun wrong = run({"render", file, "x.wav", "--opl", "ymf"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err,
              "zeplo-song: --opl needs nuked or mame, not 'ymf'\nTry 'zeplo-song --help' for more information.\n");
    const ProgramRun missing = run({"dump", (dir_ / "none.mdi").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}

// A file of a GiB ends with one line: the dump reads no more than the player's 64,000 bytes and one more, the
// converter refuses more than 16 MiB of MIDI unread.
TEST_F(SongToolTest, AHugeFileIsReadOnlyAsFarAsItsFormatReaches) {
    const std::filesystem::path huge = dir_ / "huge.mdi";
    std::ofstream(huge).put('\0');
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    const ProgramRun dumped = run({"dump", huge.string()});
    EXPECT_EQ(dumped.status, 1);
    EXPECT_EQ(dumped.err, "zeplo-song: " + cli_quoted(huge.string()) + ": offset 0: not a song: no MThd header\n");
    const ProgramRun converted = run({"convert", huge.string(), (dir_ / "out.mdi").string()});
    EXPECT_EQ(converted.status, 1);
    EXPECT_EQ(converted.err,
              "zeplo-song: " + cli_quoted(huge.string()) + ": longer than 16 MiB; not a MIDI file for a song\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.mdi"));
}

}  // namespace
}  // namespace sound_test
