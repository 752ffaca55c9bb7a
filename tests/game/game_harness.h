#pragma once
// Runs the whole game in the headless host on a private copy of the built data, driven by a short script,
// and looks at what it leaves: screen dumps, the sound it made, the stage file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/layout.h"
#include "gfx/image_block.h"
#include "platform/formats/wav_writer.h"

// A screen dump: the 64,000 frame bytes, then the 768 colour-table bytes.
struct Dump {
    std::array<std::uint8_t, 64000> frame{};
    std::array<std::uint8_t, 768> dac{};
    std::uint8_t at(int x, int y) const { return frame[static_cast<std::size_t>(y * 320 + x)]; }
    // True when the rectangle of the frame at (x, y) holds exactly the block's pixels.
    bool shows(int x, int y, ImageBlockView block) const;
};

// Script lines that lead through the title screen and the title picture into play mode, which then runs at
// 1.8 s of machine time with the pointer parked on the black column below the quit button.
inline constexpr std::string_view TO_PLAY = "wait 1000\nkey Enter\nwait 300\nkey Enter\nwait 500\nmove 2 196\n";
// Machine time, in seconds, at the end of TO_PLAY.
inline constexpr double PLAY_STARTS_S = 1.8;

// Script text for a left click on board cell (c, r), with the right button instead when `right`.
std::string click_cell(int column, int row, bool right = false);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The private data directory (a copy of the built data without the songs, so that the speaker is all
    // one hears; songs are covered by the sound tests).
    const std::filesystem::path& data() const { return data_; }
    // An absolute path in the test's own directory, for script captures.
    std::string file(std::string_view name) const;
    // Writes a stage file of 100 stages: stage 0 as given (121 cell bytes, column by column), the others
    // entirely plain.
    void write_stages(const std::array<std::uint8_t, 121>& stage0) const;

    // Runs zeplo headless with the script and the seed (and --stages when given); the sound goes to a WAV
    // file, and dumps named without a directory go to the test's own directory. Returns the exit status.
    int run(std::string_view script, std::uint16_t seed = 3, const std::optional<std::filesystem::path>& stages = {});
    // Where run() records the game (--record), when set.
    std::optional<std::filesystem::path> record_to;

    Dump dump(std::string_view name) const;
    bool exists(std::string_view name) const;
    // Mean absolute level and zero crossings per second of the recorded sound between two machine times.
    double level(double from_s, double to_s) const;
    double crossings_per_s(double from_s, double to_s) const;

    // Which cell look board cell (c, r) shows in the dump: 0 filled, 1 marked, 2 plain, -1 none of them.
    int cell_look(const Dump& d, int column, int row) const;
    // Which digit 0..11 the dump shows at (x, y), -1 none.
    int digit_at(const Dump& d, int x, int y) const;

private:
    std::filesystem::path dir_;
    std::filesystem::path data_;
    WavSound sound_;
};
