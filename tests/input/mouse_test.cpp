// The mouse module against the mouse driver device: latches, hooks, double clicks and the drawn cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gfx/image_block.h"
#include "gfx/screen.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/timer.h"

namespace {

constexpr std::uint8_t CURSOR_COLOUR = 0xC8;

std::string hook_log;

// The background: every pixel different from its neighbours and from the cursor colour, so any stale or
// missing pixel shows.
std::uint8_t background(int x, int y) { return static_cast<std::uint8_t>((x * 3 + y * 7) % 151); }

// A solid square cursor of `size` pixels with a transparent pixel (colour 255) at its bottom-right.
std::vector<std::uint8_t> square_cursor(std::uint16_t size) {
    ImageBlock block(size, size);
    std::ranges::fill(block.pixels(), CURSOR_COLOUR);
    block.pixels().back() = 255;
    return {block.bytes().begin(), block.bytes().end()};
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc_devices_reset();
        gfx_init();
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                screen()[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = background(x, y);
            }
        }
        mouse_init();
        hook_log.clear();
    }

    void TearDown() override { mouse_shutdown(); }

    static ScreenPage screen() { return gfx_page_address(0); }
    static std::uint8_t pixel(int x, int y) { return screen()[static_cast<std::size_t>(y * SCREEN_WIDTH + x)]; }

    // One host event in driver units, delivered by the state queries of a loop that reads the buttons: a press
    // that comes with a jump arrives as the move, then the press; a letting go of one of two buttons after the
    // packet time. Queries until the buttons are the event's and the state holds still.
    static void event(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
        pc_mouse_host_event(buttons, x, y);
        MouseDriverState last = pc_mouse_state();
        for (int query = 0; query < 50; ++query) {
            const MouseDriverState state = pc_mouse_state();
            if (state.buttons == buttons && state.buttons == last.buttons && state.x == last.x && state.y == last.y) {
                return;
            }
            last = state;
        }
        ADD_FAILURE() << "the driver never reported buttons " << buttons;
    }
    static void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            pc_timer_bios_handler();
        }
    }
    static void use_square_cursor(std::uint16_t size) {
        const std::vector<std::uint8_t> block = square_cursor(size);
        mouse_set_cursor_image(ImageBlockView{block});
    }

    // Pixels that differ from the background, as (x, y) pairs.
    static std::vector<std::pair<int, int>> changed_pixels() {
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                if (pixel(x, y) != background(x, y)) {
                    changed.emplace_back(x, y);
                }
            }
        }
        return changed;
    }
    // True when exactly the square cursor of `size` (less its transparent corner, cut at the screen) is drawn
    // at (x, y) and every other pixel shows the background.
    static bool only_square_cursor_at(int x, int y, int size) {
        for (int py = 0; py < SCREEN_HEIGHT; ++py) {
            for (int px = 0; px < SCREEN_WIDTH; ++px) {
                const bool inside =
                    px >= x && px < x + size && py >= y && py < y + size && !(px == x + size - 1 && py == y + size - 1);
                if (pixel(px, py) != (inside ? CURSOR_COLOUR : background(px, py))) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(MouseTest, DriverEdgeHalvesXAndDrawsOnlyTheTopLeftPixel) {
    use_square_cursor(16);
    event(0, 639, 199);
    mouse_show_cursor();
    EXPECT_EQ(mouse_x, 319);
    EXPECT_EQ(mouse_y, 199);
    const ImageBlockView saved{mouse_save_under};
    EXPECT_EQ(saved.width(), 1);
    EXPECT_EQ(saved.height(), 1);
    EXPECT_TRUE(only_square_cursor_at(319, 199, 16));
    mouse_hide_cursor();
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MouseTest, CursorCutAtTheRightEdgeIsErasedExactly) {
    use_square_cursor(16);
    event(0, 620, 50);
    mouse_show_cursor();
    const ImageBlockView saved{mouse_save_under};
    EXPECT_EQ(saved.width(), 10);
    EXPECT_EQ(saved.height(), 16);
    EXPECT_TRUE(only_square_cursor_at(310, 50, 16));
    event(0, 200, 60);
    EXPECT_TRUE(only_square_cursor_at(100, 60, 16));
    mouse_hide_cursor();
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MouseTest, HalfPixelMotionIsNoMotion) {
    use_square_cursor(10);
    event(0, 100, 30);
    mouse_show_cursor();
    event(0, 101, 30);
    EXPECT_EQ(mouse_x, 50);
    EXPECT_EQ(mouse_moved, 0);
    EXPECT_TRUE(only_square_cursor_at(50, 30, 10));
}

TEST_F(MouseTest, TenPixelCursorSavesAndRestoresTheWholeSquare) {
    use_square_cursor(10);
    event(0, 200, 50);
    mouse_show_cursor();
    EXPECT_TRUE(only_square_cursor_at(100, 50, 10));
    const ImageBlockView saved{mouse_save_under};
    EXPECT_EQ(saved.width(), 16);
    EXPECT_EQ(saved.height(), 16);
    // A pixel of the saved square outside the 10 x 10 image: the erase writes the saved value back.
    screen()[65 * SCREEN_WIDTH + 115] = CURSOR_COLOUR;
    mouse_hide_cursor();
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MouseTest, ImageLargerThanTheBufferIsCutToItsTopLeftSquare) {
    ImageBlock big(20, 18);
    std::ranges::fill(big.pixels(), CURSOR_COLOUR);
    mouse_set_cursor_image(big);
    const ImageBlockView kept{mouse_cursor_image};
    EXPECT_EQ(kept.width(), 16);
    EXPECT_EQ(kept.height(), 16);
    event(0, 200, 50);
    mouse_show_cursor();
    EXPECT_EQ(changed_pixels().size(), 16u * 16u);
    mouse_hide_cursor();
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MouseTest, ShowTwiceHideOnceLeavesTheScreenAsBefore) {
    event(0, 40, 40);
    mouse_show_cursor();
    mouse_show_cursor();
    mouse_hide_cursor();
    EXPECT_TRUE(changed_pixels().empty());
    EXPECT_EQ(mouse_cursor_shown, 0);
}

TEST_F(MouseTest, StartArrowHasItsTipAtThePositionAndSkipsColour255) {
    event(0, 200, 100);
    mouse_show_cursor();
    EXPECT_EQ(pixel(100, 100), 0x00);  // the tip, black outline
    EXPECT_EQ(pixel(101, 100), background(101, 100));
    const auto changed = changed_pixels();
    ASSERT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
        EXPECT_TRUE(x >= 100 && x < 116 && y >= 100 && y < 116) << x << "," << y;
    }
}

TEST_F(MouseTest, EventsPendingAtShowMoveTheCursorOnceNotTwice) {
    use_square_cursor(10);
    // Two motions the driver has not yet handed to the handler when the cursor is shown.
    pc_mouse_host_event(0, 100, 20);
    pc_mouse_host_event(0, 300, 80);
    mouse_show_cursor();
    EXPECT_EQ(mouse_x, 150);
    EXPECT_EQ(mouse_y, 80);
    EXPECT_TRUE(only_square_cursor_at(150, 80, 10));
    event(0, 40, 40);
    EXPECT_TRUE(only_square_cursor_at(20, 40, 10));
}

TEST_F(MouseTest, HooksThatShowOrHideDuringTheQueryLeaveOneCursorOrNone) {
    use_square_cursor(10);
    event(0, 100, 20);
    // A pending motion whose hook shows the cursor, handled by the query inside mouse_show_cursor.
    mouse_on_move = mouse_show_cursor;
    pc_mouse_host_event(0, 300, 80);
    mouse_show_cursor();
    EXPECT_TRUE(only_square_cursor_at(150, 80, 10));
    // A pending motion whose hook hides it, handled inside mouse_set_cursor_image.
    mouse_on_move = mouse_hide_cursor;
    pc_mouse_host_event(0, 100, 40);
    use_square_cursor(12);
    EXPECT_EQ(mouse_cursor_shown, 0);
    EXPECT_TRUE(changed_pixels().empty());
    mouse_on_move = nullptr;
}

TEST_F(MouseTest, NewImageWhileShownReplacesTheOldOneAtTheDriverPosition) {
    event(0, 100, 20);
    mouse_show_cursor();
    pc_mouse_host_event(0, 400, 150);
    use_square_cursor(12);
    EXPECT_TRUE(only_square_cursor_at(200, 150, 12));
    mouse_hide_cursor();
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MouseTest, CursorDrawsOnPageZeroWhateverPageIsCurrent) {
    ASSERT_EQ(gfx_alloc_pages(1), PAGES_OK);
    gfx_current_page = 1;
    use_square_cursor(10);
    event(0, 40, 30);
    mouse_show_cursor();
    event(0, 80, 30);
    EXPECT_EQ(gfx_current_page, 1);
    EXPECT_TRUE(only_square_cursor_at(40, 30, 10));
    gfx_free_pages();
}

TEST_F(MouseTest, TapArrivingAsOneBatchIsSeenHeldByThePollingLoops) {
    // Press and release reach the host together (a touchpad tap) where the pointer rests. Play mode polls the
    // keys, then asks the driver for the buttons: the press is delivered during the key poll and must still be
    // held when asked.
    event(0, 80, 80);
    pc_mouse_host_event(1, 80, 80);
    pc_mouse_host_event(0, 80, 80);
    EXPECT_EQ(kbd_poll(), 0);
    std::int16_t x = 0;
    std::int16_t y = 0;
    EXPECT_EQ(mouse_get_state(&x, &y), 1);
    EXPECT_EQ(kbd_poll(), 0);
    EXPECT_EQ(mouse_left_down, 0);
    // The title screen polls the keys and watches the left latch, and never asks for the buttons.
    gfx_wait_ms(300);
    EXPECT_EQ(kbd_poll(), 0);
    pc_mouse_host_event(1, 80, 80);
    pc_mouse_host_event(0, 80, 80);
    EXPECT_EQ(kbd_poll(), 0);
    EXPECT_EQ(mouse_left_down, 1);
    EXPECT_EQ(kbd_poll(), 0);
    EXPECT_EQ(mouse_left_down, 1);
    // A wait is one call of the main line, however long: the press ends only at the call after it, once the
    // main line has run for longer than a quick click.
    gfx_wait_ms(60);
    EXPECT_EQ(mouse_left_down, 1);
    EXPECT_EQ(kbd_poll(), 0);
    EXPECT_EQ(mouse_left_down, 0);
}

TEST_F(MouseTest, HiddenCursorKeepsPositionAndLatchesButDrawsNothing) {
    event(1, 90, 70);
    EXPECT_EQ(mouse_x, 45);
    EXPECT_EQ(mouse_y, 70);
    EXPECT_EQ(mouse_left_down, 1);
    EXPECT_TRUE(changed_pixels().empty());
}

TEST_F(MouseTest, InRectIsInclusive) {
    struct Case {
        std::uint16_t x_units, y;
        std::uint16_t expected;
    };
    for (const Case c : {Case{16, 141, 1}, Case{14, 141, 0}, Case{142, 106, 1}, Case{144, 106, 0}, Case{100, 105, 0},
                         Case{100, 142, 0}}) {
        event(0, c.x_units, c.y);
        EXPECT_EQ(mouse_in_rect(8, 106, 71, 141), c.expected) << mouse_x << "," << mouse_y;
    }
}

TEST_F(MouseTest, GetStateReturnsTheMaskAndTheHalvedX) {
    event(1, 301, 77);
    std::int16_t x = 0;
    std::int16_t y = 0;
    EXPECT_EQ(mouse_get_state(&x, &y), 1);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 77);
    EXPECT_EQ(mouse_buttons_down(1), 1);
    EXPECT_EQ(mouse_buttons_down(3), 0);
}

void log_drag() { hook_log += "drag(" + std::to_string(mouse_x) + ") "; }
void log_move() { hook_log += "move(" + std::to_string(mouse_x) + ") "; }
void log_left() { hook_log += "left "; }
void log_right() { hook_log += "right "; }
void log_both() { hook_log += "both "; }
void log_double() { hook_log += "double "; }

void plant_logging_hooks() {
    mouse_on_drag = log_drag;
    mouse_on_move = log_move;
    mouse_on_left = log_left;
    mouse_on_right = log_right;
    mouse_on_both = log_both;
    mouse_on_double_click = log_double;
}

TEST_F(MouseTest, MotionWithLeftHeldCallsDragMoveLeftInOrder) {
    event(1, 20, 10);
    plant_logging_hooks();
    event(1, 40, 10);
    EXPECT_EQ(hook_log, "drag(10) move(20) left ");
    EXPECT_EQ(mouse_dragging, 1);
    EXPECT_EQ(mouse_moved, 1);
    event(0, 40, 10);
    EXPECT_EQ(mouse_dragging, 0);
}

TEST_F(MouseTest, DragHookRunsBeforeTheCursorIsRedrawn) {
    use_square_cursor(10);
    event(1, 20, 10);
    mouse_show_cursor();
    static bool cursor_still_at_old_place = false;
    mouse_on_drag = [] {
        cursor_still_at_old_place = pixel(10, 10) == CURSOR_COLOUR && pixel(40, 10) != CURSOR_COLOUR;
    };
    event(1, 80, 10);
    EXPECT_TRUE(cursor_still_at_old_place);
    EXPECT_TRUE(only_square_cursor_at(40, 10, 10));
}

TEST_F(MouseTest, HookThatHidesTheCursorLeavesNoImageBehind) {
    use_square_cursor(10);
    event(1, 20, 10);
    mouse_show_cursor();
    mouse_on_drag = mouse_hide_cursor;
    event(1, 80, 10);
    EXPECT_EQ(mouse_cursor_shown, 0);
    EXPECT_TRUE(changed_pixels().empty());
    mouse_on_drag = nullptr;
    mouse_show_cursor();
    EXPECT_TRUE(only_square_cursor_at(40, 10, 10));
}

TEST_F(MouseTest, KeysPlantedByHooksEndAWaitingGetKeyWithTheLastOne) {
    // As the quit dialog's hooks do: the move hook plants an arrow, the left hook of the same event Enter.
    mouse_on_move = [] { kbd_stuff_key(KEY_LEFT); };
    mouse_on_left = [] {
        if (mouse_x == 100) {
            kbd_stuff_key(KEY_ENTER);
        }
    };
    pc_kbd_host_key(0x1E61);
    pc_mouse_host_event(0, 40, 40);
    EXPECT_EQ(kbd_get_key(), KEY_LEFT);
    // A press that comes with a jump: the move is read first, the press plants Enter after it.
    pc_mouse_host_event(1, 200, 40);
    EXPECT_EQ(kbd_get_key(), KEY_LEFT);
    EXPECT_EQ(kbd_get_key(), KEY_ENTER);
    EXPECT_EQ(kbd_poll(), 0);
}

TEST_F(MouseTest, LeftThenRightSetsBothLatchesAndLeftStaysUntilRelease) {
    event(0, 50, 50);
    plant_logging_hooks();
    event(1, 50, 50);
    event(3, 50, 50);
    EXPECT_EQ(mouse_left_down, 1);
    EXPECT_EQ(mouse_right_down, 1);
    event(2, 50, 50);
    EXPECT_EQ(mouse_left_down, 1);
    EXPECT_EQ(hook_log, "left both right ");
    event(0, 50, 50);
    EXPECT_EQ(mouse_left_down, 0);
    EXPECT_EQ(mouse_right_down, 0);
}

TEST_F(MouseTest, MiddleButtonWithLeftClearsEveryLatch) {
    event(1, 50, 50);
    event(0, 50, 50);
    event(1, 50, 50);
    ASSERT_EQ(mouse_double_clicked, 1);
    // The driver reports the middle button only in the mask, not as an event of its own: call the handler
    // as it would with left and middle held.
    mouse_event_handler(5, 50, 50);
    EXPECT_EQ(mouse_left_down, 0);
    EXPECT_EQ(mouse_right_down, 0);
    EXPECT_EQ(mouse_double_clicked, 0);
    EXPECT_EQ(mouse_dragging, 0);
}

TEST_F(MouseTest, DoubleClickCountsBiosTicksFromTheRelease) {
    struct Case {
        int ticks_after_release;
        std::uint16_t double_clicked;
    };
    for (const Case c : {Case{0, 1}, Case{2, 1}, Case{3, 0}, Case{40, 0}}) {
        mouse_init();
        event(0, 10, 10);
        event(0, 60, 60);
        plant_logging_hooks();
        event(1, 60, 60);
        ticks(5);
        event(0, 60, 60);
        ticks(c.ticks_after_release);
        event(1, 60, 60);
        EXPECT_EQ(mouse_double_clicked, c.double_clicked) << c.ticks_after_release << " ticks";
        EXPECT_EQ(hook_log, c.double_clicked != 0 ? "left left double " : "left left ") << c.ticks_after_release;
        hook_log.clear();
        event(0, 60, 60);
    }
}

TEST_F(MouseTest, MotionBetweenReleaseAndPressOrWithTheReleasePreventsADoubleClick) {
    // A release that brings motion. The driver hands such a host event on as the move, then the release, so
    // the handler is called with it directly.
    event(1, 60, 60);
    mouse_event_handler(0, 70, 60);
    event(1, 70, 60);
    EXPECT_EQ(mouse_double_clicked, 0);
    event(0, 70, 60);
    // A motion between a clean release and the next press.
    event(1, 70, 60);
    event(0, 70, 60);
    event(0, 80, 60);
    event(1, 80, 60);
    EXPECT_EQ(mouse_double_clicked, 0);
}

TEST_F(MouseTest, MotionWhileHeldStillAllowsADoubleClick) {
    event(1, 60, 60);
    event(1, 90, 60);
    event(0, 90, 60);
    event(1, 90, 60);
    EXPECT_EQ(mouse_double_clicked, 1);
    event(1, 120, 60);
    EXPECT_EQ(mouse_double_clicked, 0);  // any motion clears the latch
}

TEST_F(MouseTest, SetPositionMovesDriverAndCursor) {
    use_square_cursor(10);
    mouse_show_cursor();
    mouse_set_position(123, 45);
    const MouseDriverState state = pc_mouse_state();
    EXPECT_EQ(state.x, 246);
    EXPECT_EQ(state.y, 45);
    EXPECT_TRUE(only_square_cursor_at(123, 45, 10));
}

TEST_F(MouseTest, LimitsConfineThePointerAndAreCutToTheClipWindow) {
    gfx_set_clip(0, 20, 319, 180);
    mouse_set_limits(10, 0, 400, 150);
    event(0, 300, 100);
    event(0, 0, 0);
    EXPECT_EQ(mouse_x, 10);
    EXPECT_EQ(mouse_y, 20);
    event(0, 639, 199);
    EXPECT_EQ(mouse_x, 319);
    EXPECT_EQ(mouse_y, 150);
}

TEST_F(MouseTest, RatioTakesVerticalFirstAndSensitivityHorizontalFirst) {
    event(0, 100, 100);
    mouse_set_ratio(32, 16);  // vertical 32, horizontal 16 mickeys per 8 pixels
    pc_mouse_host_motion(16, 32);
    MouseDriverState state = pc_mouse_state();
    EXPECT_EQ(state.x, 108);
    EXPECT_EQ(state.y, 108);
    mouse_set_ratio(16, 8);
    mouse_set_sensitivity(100, 50, 50);  // horizontal twice the speed
    pc_mouse_host_motion(8, 16);
    state = pc_mouse_state();
    EXPECT_EQ(state.x, 124);
    EXPECT_EQ(state.y, 116);
}

TEST_F(MouseTest, ShutdownErasesTheCursorAndStopsEvents) {
    use_square_cursor(10);
    event(0, 100, 100);
    mouse_show_cursor();
    plant_logging_hooks();
    mouse_shutdown();
    EXPECT_EQ(mouse_installed, 0);
    EXPECT_TRUE(changed_pixels().empty());
    event(1, 300, 100);
    EXPECT_EQ(hook_log, "");
    EXPECT_EQ(mouse_x, 50);
}

}  // namespace
