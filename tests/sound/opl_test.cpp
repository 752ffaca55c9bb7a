// The OPL2 driver, seen through the registers that reach the chip.
#include <algorithm>
#include <map>

#include "sound/opl.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

constexpr std::uint64_t ACT_US = 1'000;  // the driver is set up at time 0, the case acts from here

class OplTest : public SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        open();
        ASSERT_EQ(opl_init(OPL_PORT), 1);
        pc_sound_advance_to(ACT_US);
    }

    // The writes made from ACT_US on, and the last value each register got.
    std::vector<RegisterWrite> acted() {
        auto log = close_and_read_log();
        std::erase_if(log, [](const RegisterWrite& w) { return w.us < ACT_US; });
        return log;
    }
    static std::map<int, int> last_values(const std::vector<RegisterWrite>& log) {
        std::map<int, int> values;
        for (const RegisterWrite& w : log) {
            values[w.reg] = w.value;
        }
        return values;
    }
};

struct FrequencyCase {
    std::uint16_t voice;
    std::uint16_t note;
    std::uint16_t bend_range;
    std::uint16_t bend;
    int a0;
    int b0;
};

TEST_F(OplTest, NotesAndBendsGiveTheirFrequencyRegisters) {
    constexpr FrequencyCase CASES[] = {
        {0, 60, 1, 8192, 0xB2, 0x2E},  // 261.7 Hz
        {3, 69, 1, 8192, 0x44, 0x32},  // 440 Hz
        {1, 0, 1, 8192, 0x59, 0x21},   // below the table: halved F-number, block 0
        {2, 12, 1, 8192, 0x59, 0x21},  {4, 24, 1, 8192, 0xB2, 0x22},
        {5, 127, 1, 8192, 0xAF, 0x3E},                                  // the top of the table
        {6, 60, 2, 16383, 0x06, 0x2F},                                  // two semitones up
        {7, 60, 12, 0, 0xB2, 0x2A},                                     // an octave down
        {8, 60, 1, 0, 0x8B, 0x2E},     {0, 60, 40, 16383, 0xAF, 0x32},  // the range is clamped to 12
    };
    std::uint64_t at = ACT_US;
    for (const FrequencyCase& c : CASES) {
        opl_set_bend_range(c.bend_range);
        opl_set_pitch_bend(c.voice, c.bend);
        opl_note_on(c.voice, c.note);
        at += 1'000;
        pc_sound_advance_to(at);
    }
    const auto log = acted();
    at = ACT_US;
    for (const FrequencyCase& c : CASES) {
        std::vector<RegisterWrite> step;
        std::copy_if(log.begin(), log.end(), std::back_inserter(step),
                     [&](const RegisterWrite& w) { return w.us == at; });
        const auto values = last_values(step);
        EXPECT_EQ(values.at(0xA0 + c.voice), c.a0) << "note " << c.note << " range " << c.bend_range;
        EXPECT_EQ(values.at(0xB0 + c.voice), c.b0) << "note " << c.note << " range " << c.bend_range;
        at += 1'000;
    }
}

TEST_F(OplTest, NoteOffClearsOnlyTheKeyBit) {
    opl_note_on(0, 60);
    opl_note_off(0);
    const auto b0 = writes_to(acted(), 0xB0);
    ASSERT_EQ(b0.size(), 2u);
    EXPECT_EQ(b0[0].value, 0x2E);
    EXPECT_EQ(b0[1].value, 0x0E);
}

TEST_F(OplTest, VolumeScalesTheCarrierAndLeavesAnFmModulator) {
    opl_set_volume(0, 0);
    opl_set_volume(0, 127);
    opl_set_volume(0, 100);
    const auto log = acted();
    const auto carrier = writes_to(log, 0x43);
    ASSERT_EQ(carrier.size(), 3u);
    EXPECT_EQ(carrier[0].value, 0x3F);  // volume 0: silent
    EXPECT_EQ(carrier[1].value, 0x00);  // volume 127: the level unchanged
    EXPECT_EQ(carrier[2].value, 0x0E);  // 63 - (63 * 100 + 64) / 128
    // The modulator (key scale level 1, output level 15) shapes the timbre and keeps its level.
    for (const RegisterWrite& w : writes_to(log, 0x40)) {
        EXPECT_EQ(w.value, 0x4F);
    }
}

TEST_F(OplTest, OutOfRangeValuesAreClamped) {
    opl_set_volume(2, 300);
    opl_set_pitch_bend(2, 20000);
    opl_set_bend_range(0);
    EXPECT_EQ(opl_voice_volume(2), 127);
    EXPECT_EQ(opl_voice_state(2).bend, 16383);
    EXPECT_EQ(opl_bend_range(), 1);
    acted();
}

TEST_F(OplTest, MelodicModeIgnoresTheDrumVoices) {
    opl_note_on(9, 60);
    opl_set_volume(9, 100);
    opl_note_off(10);
    EXPECT_TRUE(acted().empty());
}

TEST_F(OplTest, SwitchingToPercussiveSetsTheDrumChannels) {
    opl_set_percussive(1);
    const auto log = acted();
    const auto values = last_values(log);
    EXPECT_EQ(values.at(0xA8), 0xB2);  // tom-tom: note index 24, F 690, block 1
    EXPECT_EQ(values.at(0xB8), 0x06);
    EXPECT_EQ(values.at(0xA7), 0x05);  // snare and hi-hat channel: index 31, F 517, block 2
    EXPECT_EQ(values.at(0xB7), 0x0A);
    EXPECT_EQ(values.at(0xBD), 0x20);
    EXPECT_EQ(opl_voice_count(), 11);
    // The bass drum's slots 12 and 15 get their own timbre (attack 10 and 13, decay 8 and 6).
    EXPECT_EQ(values.at(0x70), 0xA8);
    EXPECT_EQ(values.at(0x73), 0xD6);
}

TEST_F(OplTest, DrumsStrikeThroughTheRhythmRegister) {
    opl_set_percussive(1);
    pc_sound_advance_to(2 * ACT_US);
    opl_note_on(8, 48);
    opl_note_on(8, 48);
    opl_note_on(7, 60);
    opl_note_off(10);
    opl_note_on(10, 60);
    opl_note_off(10);
    auto log = acted();
    std::erase_if(log, [](const RegisterWrite& w) { return w.us < 2 * ACT_US; });
    // The tom-tom's note changes voice 8's and voice 7's frequency once; the second strike only keys.
    EXPECT_EQ(writes_to(log, 0xB8).size(), 1u);
    EXPECT_EQ(writes_to(log, 0xB7).size(), 1u);
    std::vector<int> rhythm;
    for (const RegisterWrite& w : writes_to(log, 0xBD)) {
        rhythm.push_back(w.value);
    }
    EXPECT_EQ(rhythm, (std::vector<int>{0x24, 0x24, 0x2C, 0x2C, 0x2D, 0x2C}));
}

TEST_F(OplTest, ADrumTimbreTakesTheModulatorValues) {
    opl_set_percussive(1);
    pc_sound_advance_to(2 * ACT_US);
    OplTimbre timbre{};
    for (std::size_t i = 0; i < timbre.values.size(); ++i) {
        timbre.values[i] = static_cast<std::uint16_t>(i < 13 ? 1 : 7);
    }
    timbre.values[3] = 9;       // modulator attack
    timbre.values[26] = 2;      // modulator wave
    opl_set_timbre(9, timbre);  // top cymbal: slot 17 alone
    auto log = acted();
    std::erase_if(log, [](const RegisterWrite& w) { return w.us < 2 * ACT_US; });
    const auto values = last_values(log);
    EXPECT_EQ(values.at(0x75), 0x91);  // 60h + slot 17: attack 9, decay 1
    EXPECT_EQ(values.at(0xF5), 0x02);  // E0h + slot 17: wave 2
    EXPECT_EQ(opl_slot_operator(17).values[OPL_WAVE_SELECT], 2);
    // Nothing but slot 17 and the two global registers was written.
    for (const RegisterWrite& w : log) {
        EXPECT_TRUE(w.reg == 0xBD || w.reg == 0x08 || (w.reg & 0x1F) == 0x15) << std::hex << w.reg;
    }
}

TEST_F(OplTest, InitClearsTheChipAndLoadsTheDefaults) {
    auto log = close_and_read_log();
    // Every register from 01h to F5h is cleared in ascending order after the detection.
    const auto first_clear = std::find(log.begin(), log.end(), RegisterWrite{0, 0x01, 0x00});
    ASSERT_NE(first_clear, log.end());
    for (int reg = 0x01; reg <= 0xF5; ++reg) {
        ASSERT_EQ(first_clear[reg - 1].reg, reg);
        ASSERT_EQ(first_clear[reg - 1].value, 0);
    }
    EXPECT_EQ(log.back(), (RegisterWrite{0, 0x01, 0x20}));  // wave select on, last
    EXPECT_EQ(opl_voice_state(0).bend, 8192);
    EXPECT_EQ(opl_voice_count(), 9);
}

TEST(OplDetection, NoChipNoDriver) {
    SoundSideOptions options;
    options.virtual_time = true;
    pc_sound_open(options, OPL_NATIVE_RATE_HZ, false);
    EXPECT_EQ(opl_init(OPL_PORT), 0);
    pc_sound_close();
}

TEST(OplDetection, OnlyTheAdLibPortAnswers) {
    SoundSideOptions options;
    options.virtual_time = true;
    pc_sound_open(options, OPL_NATIVE_RATE_HZ, true);
    EXPECT_EQ(opl_init(0x220), 0);
    EXPECT_EQ(opl_init(OPL_PORT), 1);
    pc_sound_close();
}

}  // namespace
}  // namespace sound_test
