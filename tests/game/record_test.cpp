// --record end to end: a game that plays, edits and saves, recorded and replayed headless, gives the same
// screens at the same machine times and the same stage file; a replay that drifts stops where it does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/stages.h"
#include "game_harness.h"
#include "platform/hosts/script.h"

namespace {

using ::testing::HasSubstr;

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays stage 0, opens the editor, draws, saves with F2 and plays what was drawn, with a dump after each step.
std::string played_script() {
    std::string script(TO_PLAY);
    int dumps = 0;
    const auto step = [&](const std::string& lines) {
        script += lines + "wait 100\ndump step" + std::to_string(dumps++) + ".dump\nwait 10\n";
    };
    step(click_cell(0, 0) + click_cell(3, 2, true));
    step("move 40 120\nwait 20\ndown left\nwait 1500\nup left\nmove 2 196\n");  // the check button held
    step("key a\nwait 100\n" + click_cell(1, 1) + click_cell(2, 1));
    step("key F2\nwait 60\nmove 2 196\n");
    step("click 30 76\nwait 600\nmove 2 196\n");
    return script;
}

// The machine times of the script's dumps, in milliseconds.
std::vector<std::uint64_t> dump_times(const std::string& script) {
    std::vector<std::uint64_t> times;
    for (const ScriptCommand& command : script_parse("played", script).commands) {
        if (command.action == ScriptAction::dump) {
            times.push_back(command.at_us / 1000);
        }
    }
    return times;
}

// The recording with a dump at each of the played run's dump times, after what the recording has at that time.
std::string with_dumps(const std::string& recording, const std::vector<std::uint64_t>& dumps_ms) {
    std::istringstream lines(recording);
    std::string out;
    std::size_t next = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("at ")) {
            const double at_ms = std::stod(line.substr(3));
            for (; next < dumps_ms.size() && static_cast<double>(dumps_ms[next]) < at_ms; ++next) {
                out += "at " + std::to_string(dumps_ms[next]) + "\ndump replay" + std::to_string(next) + ".dump\n";
            }
        }
        out += line + "\n";
    }
    EXPECT_EQ(next, dumps_ms.size()) << "the recording ends before the last dump";
    return out;
}

class RecordTest : public GameTest {
protected:
    std::vector<std::uint8_t> stage_file() const {
        std::ifstream in(data() / "zeplo.stg", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void plain_stages() const {
        std::array<std::uint8_t, 121> stage{};
        stage.fill(CELL_PLAIN);
        write_stages(stage);
    }
};

}  // namespace

TEST_F(RecordTest, AReplayedRecordingShowsTheSameScreensAndSavesTheSameFile) {
    plain_stages();
    const std::string script = played_script();
    const std::vector<std::uint64_t> dumps_ms = dump_times(script);
    record_to = file("game.rec");
    ASSERT_EQ(run(script), 0);
    const std::vector<std::uint8_t> saved = stage_file();
    const std::string recording = read_text(*record_to);
    EXPECT_THAT(recording, HasSubstr("\nrecording "));
    EXPECT_THAT(recording, HasSubstr("\nframe "));

    plain_stages();
    record_to.reset();
    ASSERT_EQ(run(with_dumps(recording, dumps_ms)), 0);
    EXPECT_EQ(stage_file(), saved);
    EXPECT_NE(saved, std::vector<std::uint8_t>(12100, CELL_PLAIN));  // F2 saved what was drawn
    for (std::size_t i = 0; i < dumps_ms.size(); ++i) {
        SCOPED_TRACE("dump at " + std::to_string(dumps_ms[i]) + " ms");
        const Dump played = dump("step" + std::to_string(i) + ".dump");
        const Dump replayed = dump("replay" + std::to_string(i) + ".dump");
        EXPECT_EQ(played.frame, replayed.frame);
        EXPECT_EQ(played.dac, replayed.dac);
    }
}

TEST_F(RecordTest, AReplayThatDriftsStopsNamingTheMachineTime) {
    plain_stages();
    record_to = file("game.rec");
    ASSERT_EQ(run(played_script()), 0);
    std::string recording = read_text(*record_to);
    // One click less: the screens part from the recording's at the first checksum after it.
    const std::size_t click = recording.find("\nmouse 1 ");
    ASSERT_NE(click, std::string::npos);
    recording.replace(click + 7, 1, "0");

    plain_stages();
    record_to.reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(recording), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, ::testing::MatchesRegex(".*script.txt'?:[0-9]+: the screen differs from the recording at "
                                              "machine time [0-9]+\\.[0-9]{3} s\n"));
    EXPECT_EQ(stage_file(), std::vector<std::uint8_t>(12100, CELL_PLAIN));  // it stopped before F2
}
