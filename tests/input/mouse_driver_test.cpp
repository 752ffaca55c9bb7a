// The mouse driver device: events reach the handler once each, in order, filtered by the mask, never
// re-entrantly; ranges, reset and relative motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/devices/device_feed.h"
#include "platform/devices/mouse_driver.h"
#include "platform/host.h"

namespace {

struct Seen {
    std::uint16_t buttons, x, y;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
int depth = 0;
int deepest = 0;

void record(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) { seen.push_back({buttons, x, y}); }

class MouseDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc_devices_reset();
        seen.clear();
        depth = 0;
        deepest = 0;
    }
};

TEST_F(MouseDriverTest, OneHandlerCallPerEventInOrderAsTheMaskSelects) {
    pc_mouse_set_handler(MOUSE_EVENT_MOTION | MOUSE_EVENT_LEFT_DOWN | MOUSE_EVENT_LEFT_UP, record);
    pc_mouse_host_event(0, 10, 20);    // motion
    pc_mouse_host_event(0, 10, 20);    // nothing changed: no event
    pc_mouse_host_event(1, 10, 20);    // left down
    pc_mouse_host_event(0, 10, 20);    // left up
    pc_mouse_host_event(2, 10, 20);    // right down only: not in the mask
    pc_mouse_host_event(2, 700, 250);  // motion, clamped to the ranges
    // The press waits for the main line's next call after the move.
    pc_mouse_deliver_events();
    pc_mouse_deliver_events();
    EXPECT_EQ(seen, (std::vector<Seen>{{0, 10, 20}}));
    // Each change of the buttons then holds back what follows until a state query has reported it.
    std::vector<std::uint16_t> reported;
    for (int query = 0; query < 20; ++query) {
        const std::uint16_t buttons = pc_mouse_state().buttons;
        if (reported.empty() || reported.back() != buttons) {
            reported.push_back(buttons);
        }
    }
    EXPECT_EQ(reported, (std::vector<std::uint16_t>{0, 1, 0, 2}));  // the right press is hidden from the handler
    EXPECT_EQ(pc_mouse_state().x, 639);
    const std::vector<Seen> expected = {{0, 10, 20}, {1, 10, 20}, {0, 10, 20}, {2, 639, 199}};
    EXPECT_EQ(seen, expected);
}

void record_and_pump(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    ++depth;
    deepest = std::max(deepest, depth);
    record(buttons, x, y);
    if (seen.size() == 1) {
        // An event that arrives while the handler waits is delivered after it returns.
        pc_mouse_host_event(0, 30, 30);
        pc_machine_pump();
        pc_mouse_deliver_events();
    }
    --depth;
}

TEST_F(MouseDriverTest, EventsArrivingInsideTheHandlerComeAfterItReturns) {
    pc_mouse_set_handler(0x1F, record_and_pump);
    pc_mouse_host_event(0, 20, 20);
    pc_mouse_host_event(0, 40, 40);
    pc_machine_pump();
    const std::vector<Seen> expected = {{0, 20, 20}, {0, 40, 40}, {0, 30, 30}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(deepest, 1);
}

TEST_F(MouseDriverTest, RangesClampSwapAndResetRestoresThem) {
    pc_mouse_set_position(600, 150);
    pc_mouse_set_x_range(400, 100);
    pc_mouse_set_y_range(10, 90);
    MouseDriverState state = pc_mouse_state();
    EXPECT_EQ(state.x, 400);
    EXPECT_EQ(state.y, 90);
    pc_mouse_host_event(0, 0, 0);
    state = pc_mouse_state();
    EXPECT_EQ(state.x, 100);
    EXPECT_EQ(state.y, 10);
    pc_mouse_set_handler(0x1F, record);
    EXPECT_TRUE(pc_mouse_reset());
    pc_mouse_host_event(0, 639, 199);
    state = pc_mouse_state();
    EXPECT_EQ(state.x, 639);
    EXPECT_EQ(state.y, 199);
    EXPECT_TRUE(seen.empty());  // the reset dropped the handler
}

TEST_F(MouseDriverTest, SetPositionSupersedesQueuedPositionsButKeepsTheirButtons) {
    pc_mouse_set_handler(0x1F, record);
    pc_mouse_host_event(0, 100, 100);
    pc_mouse_host_event(1, 120, 100);
    pc_mouse_set_position(300, 50);
    const MouseWarp warp = pc_mouse_take_warp();
    EXPECT_TRUE(warp.pending);
    EXPECT_EQ(warp.x, 300);
    EXPECT_EQ(warp.y, 50);
    EXPECT_FALSE(pc_mouse_take_warp().pending);
    pc_mouse_deliver_events();
    // The first event is no change any more; the press comes where the pointer was put.
    const std::vector<Seen> expected = {{1, 300, 50}};
    EXPECT_EQ(seen, expected);
}

TEST_F(MouseDriverTest, RelativeMotionFollowsTheMickeyRatio) {
    pc_mouse_host_motion(10, 10);  // 8 mickeys per 8 units across, 16 down
    MouseDriverState state = pc_mouse_state();
    EXPECT_EQ(state.x, 10);
    EXPECT_EQ(state.y, 5);
    pc_mouse_set_ratio(16, 8);
    pc_mouse_host_motion(3, 3);  // half a unit is kept for the next motion
    pc_mouse_host_motion(3, 1);
    state = pc_mouse_state();
    EXPECT_EQ(state.x, 13);
    EXPECT_EQ(state.y, 9);
    pc_mouse_set_sensitivity(100, 50, 50);
    pc_mouse_host_motion(4, 0);
    EXPECT_EQ(pc_mouse_state().x, 17);
}

TEST_F(MouseDriverTest, WithoutADeviceNothingIsHeldAndNoEventComes) {
    pc_mouse_host_set_present(false);
    pc_mouse_set_handler(0x1F, record);
    EXPECT_FALSE(pc_mouse_reset());
    pc_mouse_host_event(1, 50, 50);
    EXPECT_EQ(pc_mouse_state().buttons, 0);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
