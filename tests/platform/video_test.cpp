#include <gtest/gtest.h>

#include "host_fixture.h"
#include "platform/devices/clock.h"
#include "platform/devices/video.h"

namespace {

class Video : public HostTest {
protected:
    void SetUp() override { start_headless("wait 60000\n"); }
};

TEST_F(Video, HostsStartInTextModeWithABlackColourTable) {
    EXPECT_EQ(pc_video_mode(), VideoMode::text3);
    EXPECT_TRUE(pc_video_refresh_on());
    for (const std::uint8_t value : pc_dac_table()) {
        ASSERT_EQ(value, 0);
    }
}

TEST_F(Video, ModeSwitchClearsTheFrameAndKeepsTheColourTable) {
    pc_dac_set_write_index(7);
    pc_dac_write(1);
    pc_dac_write(2);
    pc_dac_write(3);
    pc_video_frame()[123] = 9;
    pc_video_set_mode(VideoMode::mode13);
    EXPECT_EQ(pc_video_mode(), VideoMode::mode13);
    EXPECT_EQ(pc_video_frame()[123], 0);
    EXPECT_EQ(pc_dac_table()[7 * 3 + 2], 3);
}

TEST_F(Video, DacPortsAdvanceAndWrapAndKeepSixBits) {
    pc_dac_set_write_index(255);
    for (const std::uint8_t value : {0x3F, 0xFF, 0x40, 0x01, 0x02, 0x03}) {
        pc_dac_write(value);
    }
    const auto table = pc_dac_table();
    EXPECT_EQ(table[765], 0x3F);
    EXPECT_EQ(table[766], 0x3F);  // bits 7 and 6 are dropped
    EXPECT_EQ(table[767], 0x00);
    EXPECT_EQ(table[0], 0x01);  // entry 255 wraps to entry 0
    EXPECT_EQ(table[2], 0x03);

    pc_dac_set_read_index(255);
    EXPECT_EQ(pc_dac_read(), 0x3F);
    EXPECT_EQ(pc_dac_read(), 0x3F);
    EXPECT_EQ(pc_dac_read(), 0x00);
    EXPECT_EQ(pc_dac_read(), 0x01);
    // Setting the index starts a new entry, even in the middle of one.
    pc_dac_set_read_index(0);
    EXPECT_EQ(pc_dac_read(), 0x01);
    pc_dac_set_write_index(1);
    pc_dac_write(0x11);
    pc_dac_set_write_index(1);
    pc_dac_write(0x22);
    EXPECT_EQ(pc_dac_table()[3], 0x22);
    EXPECT_EQ(pc_dac_table()[4], 0x00);
}

TEST_F(Video, RetracesComeAtAbout70HzAndWaitsLandInThem) {
    int retraces = 0;
    std::uint64_t previous = 0;
    const std::uint64_t end = pc_clock_now_us() + 1'000'000;
    while (pc_clock_now_us() < end) {
        pc_video_wait_retrace();
        ASSERT_TRUE(pc_video_in_retrace());
        const std::uint64_t start = pc_clock_now_us();
        if (retraces > 0) {
            EXPECT_GT(start - previous, 13'000U);
            EXPECT_LT(start - previous, 16'000U);
        }
        previous = start;
        ++retraces;
        // Busy-wait for the bit to drop, as a program polling the status register does.
        while (pc_video_in_retrace()) {}
    }
    EXPECT_GE(retraces, 69);
    EXPECT_LE(retraces, 71);
}

TEST_F(Video, PollingTheRetraceBitSeesEveryRetrace) {
    // Each poll of the headless host lets 1 ms pass; the retrace lasts longer, so no poll loop misses one.
    int rising_edges = 0;
    bool was = pc_video_in_retrace();
    for (int poll = 0; poll < 1000; ++poll) {
        const bool now = pc_video_in_retrace();
        rising_edges += now && !was ? 1 : 0;
        was = now;
    }
    EXPECT_GE(rising_edges, 69);
    EXPECT_LE(rising_edges, 71);
}

}  // namespace
