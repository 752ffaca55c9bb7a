// The sound side of the virtual PC: timer interrupts on the sample clock, the FM chip's status timers, the
// speaker and the captures.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/fm_chip.h"
#include "platform/sound_side.h"
#include "platform/timer.h"

namespace {

HostOptions headless()
{
    HostOptions options;
    options.headless = true;
    return options;
}

class SoundSideTest : public ::testing::Test {
protected:
    void TearDown() override { pc_sound_close(); }
};

TEST_F(SoundSideTest, BiosTicksKeepTheStandardRate)
{
    pc_timer_set_divisor(0);
    pc_sound_open(headless(), OPL_NATIVE_RATE_HZ, false);
    pc_sound_advance_to(10'000'000);
    // 1,193,182 / 65,536 interrupts a second: 182 in ten seconds.
    EXPECT_EQ(pc_clock_bios_ticks(), 182);
    EXPECT_EQ(pc_sound_samples(), 497'160u);
}

TEST_F(SoundSideTest, StatusTimerOneRunsOutForTheDetection)
{
    pc_sound_open(headless(), OPL_NATIVE_RATE_HZ, true);
    const auto write = [](std::uint8_t reg, std::uint8_t value) {
        pc_fm_write_address(reg);
        pc_fm_write_data(value);
    };
    write(0x04, 0x60);
    write(0x04, 0x80);
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0x00);
    write(0x02, 0xFF);
    write(0x04, 0x21);
    for (int i = 0; i < 200; ++i) {
        pc_fm_read_status();
    }
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0xC0);
}

TEST_F(SoundSideTest, NoChipReadsAsAnEmptyPort)
{
    pc_sound_open(headless(), OPL_NATIVE_RATE_HZ, false);
    EXPECT_FALSE(pc_fm_present());
    EXPECT_EQ(pc_fm_read_status(), 0xFF);
}

}  // namespace
