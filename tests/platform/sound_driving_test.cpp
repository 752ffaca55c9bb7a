// The hosts drive the sound side: which host opens an FM chip, and machine time reaching the sample clock and
// the BIOS tick counter.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "platform/devices/clock.h"
#include "platform/devices/fm_chip.h"
#include "platform/host.h"
#include "platform/sound/sound_side.h"

namespace {

class SoundDriving : public HostTest {};

TEST_F(SoundDriving, AChipOnlyWithSoundAllowedAndADeviceToPlayIt) {
    struct Case {
        bool headless;
        bool mute;
        bool chip;
    };
    // The window host's audio device is SDL's dummy driver here.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "headless " << c.headless << " mute " << c.mute);
        HostOptions options;
        options.headless = c.headless;
        options.mute = c.mute;
        options.script = write_script("wait 10000\n");
        pc_host_start(options);
        EXPECT_EQ(pc_fm_present(), c.chip);
        pc_host_stop();
    }
}

TEST_F(SoundDriving, HeadlessTimeRunsTheSampleClockAndTheBiosTicks) {
    start_headless("wait 10000\n");
    EXPECT_EQ(pc_sound_rate(), OPL_NATIVE_RATE_HZ);
    const std::uint16_t ticks = pc_clock_bios_ticks();
    pc_clock_wait_us(2'000'000);
    // 18.2 standard-rate ticks a second.
    EXPECT_EQ(static_cast<std::uint16_t>(pc_clock_bios_ticks() - ticks), 36);
    for (int poll = 0; poll < 500; ++poll) {
        pc_machine_pump();
    }
    EXPECT_EQ(static_cast<std::uint16_t>(pc_clock_bios_ticks() - ticks), 45);
}

}  // namespace
