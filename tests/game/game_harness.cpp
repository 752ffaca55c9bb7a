/*
 * Plays a script through game_run inside the test process and reads the results back from files in
 * the test's folder. SetUp makes that folder and its data copy, which write_stages and run need,
 * and TearDown deletes both. Each run replaces sound_, so level and crossings_per_s measure the
 * latest one. dump loads a captured screen, which cell_look and digit_at identify by comparing it
 * with sprites.
 */
#include "game_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "game/game_state.h"
#include "game/options.h"
#include "game/program.h"

bool Dump::shows(int x, int y, ImageBlockView block) const {
    const auto pixels = block.pixels();
    for (int row = 0; row < block.height(); ++row) {
        for (int column = 0; column < block.width(); ++column) {
            if (at(x + column, y + row) != pixels[static_cast<std::size_t>(row * block.width() + column)]) return false;
        }
    }
    // An empty block passes the loops without a mismatch and would otherwise match anywhere.
    return !block.empty();
}

std::string click_cell(int column, int row, bool right) {
    // The offsets 8 and 7 move the click from the cell's corner, where cell_look compares, to a
    // point inside it.
    const int x = BOARD_X + CELL_PITCH_X * column + 8;
    const int y = BOARD_Y + CELL_PITCH_Y * row + 7;
    return "click " + std::to_string(x) + " " + std::to_string(y) + (right ? " right" : "") + "\nwait 50\n";
}

void GameTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test from two build trees apart.
    std::string name =
        "zeplo-game-" + std::to_string(getpid()) + "-" + std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterized tests contain slashes, which would turn one folder into nested ones.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    data_ = dir_ / "data";
    std::filesystem::create_directories(data_);
    for (const auto& entry : std::filesystem::directory_iterator(ZEPLO_TEST_DATA_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".mdi" || ext == ".MDI") continue;
        std::filesystem::copy(entry.path(), data_ / entry.path().filename());
    }
}

void GameTest::TearDown() { std::filesystem::remove_all(dir_); }

std::string GameTest::file(std::string_view name) const { return (dir_ / name).string(); }

void GameTest::write_stages(const std::array<std::uint8_t, 121>& stage0) const {
    // 100 stages of 121 cells, all plain (2) at first; stage 0 then takes bytes 0 to 120.
    std::vector<std::uint8_t> bytes(12100, 2);
    std::copy(stage0.begin(), stage0.end(), bytes.begin());
    std::ofstream out(data_ / "zeplo.stg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int GameTest::run(std::string_view script, std::uint16_t seed, const std::optional<std::filesystem::path>& stages) {
    // Captures named without a directory land in the test's own directory.
    std::string text;
    for (std::size_t at = 0; at < script.size();) {
        // Without a final newline find returns npos; the minimum makes that the script's end, so
        // the last line still counts and the loop stops after it.
        const std::size_t end = std::min(script.find('\n', at), script.size());
        const std::string_view line = script.substr(at, end - at);
        if (line.starts_with("dump ") && line.find('/') == std::string_view::npos) {
            text += "dump " + file(line.substr(5)) + "\n";
        } else {
            text += std::string(line) + "\n";
        }
        at = end + 1;
    }
    const std::filesystem::path script_file = dir_ / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before game_run opens it.
    std::ofstream(script_file) << text;
    GameOptions options;
    options.host.headless = true;
    options.host.script = script_file;
    options.host.data_dir = data_;
    options.host.wav = dir_ / "sound.wav";
    options.host.record = record_to;
    options.seed = seed;
    options.stages = stages;
    const int status = game_run(options);
    sound_ = pc_wav_read(dir_ / "sound.wav");
    return status;
}

Dump GameTest::dump(std::string_view name) const {
    Dump d;
    std::ifstream in(dir_ / name, std::ios::binary);
    // A missing file fails the test but still returns a dump of zeros, since ASSERT_TRUE cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(in.good()) << "no dump " << name;
    in.read(reinterpret_cast<char*>(d.frame.data()), static_cast<std::streamsize>(d.frame.size()));
    in.read(reinterpret_cast<char*>(d.dac.data()), static_cast<std::streamsize>(d.dac.size()));
    return d;
}

bool GameTest::exists(std::string_view name) const { return std::filesystem::exists(dir_ / name); }

double GameTest::level(double from_s, double to_s) const {
    const auto from = static_cast<std::size_t>(from_s * sound_.rate_hz);
    const auto to = std::min(sound_.samples.size(), static_cast<std::size_t>(to_s * sound_.rate_hz));
    // Also covers a start beyond the recording, where the unsigned difference below would wrap.
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += std::abs(static_cast<double>(sound_.samples[i]));
    return sum / static_cast<double>(to - from);
}

double GameTest::crossings_per_s(double from_s, double to_s) const {
    const auto from = static_cast<std::size_t>(from_s * sound_.rate_hz);
    const auto to = std::min(sound_.samples.size(), static_cast<std::size_t>(to_s * sound_.rate_hz));
    int crossings = 0;
    // Starts one sample late so that each pair lies inside the span. Zero counts as positive, and
    // a steady tone of 440 Hz gives about 880 crossings per second.
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((sound_.samples[i - 1] < 0) != (sound_.samples[i] < 0)) ++crossings;
    }
    return crossings / (to_s - from_s);
}

int GameTest::cell_look(const Dump& d, int column, int row) const {
    // The sprite's index is the answer, so cell_sprites must keep the order of the cell values.
    for (std::size_t v = 0; v < cell_sprites.size(); ++v) {
        if (d.shows(BOARD_X + CELL_PITCH_X * column, BOARD_Y + CELL_PITCH_Y * row, cell_sprites[v])) {
            return static_cast<int>(v);
        }
    }
    return -1;
}

int GameTest::digit_at(const Dump& d, int x, int y) const {
    // 10 and 11 are single sprites too, so a full line's clue is read at one position.
    for (std::size_t v = 0; v < digit_sprites.size(); ++v) {
        if (d.shows(x, y, digit_sprites[v])) return static_cast<int>(v);
    }
    return -1;
}
