/*
 * Tests drawing, page handling, waiting and mode switching through their visible effects. A
 * drawing case runs one call and compares the changed pixels of page 0 with a list of rectangles,
 * so clipping faults and wrapped rows both show. The page tests follow gfx_current_page and
 * gfx_page_count through allocating, copying, showing and freeing; a page number without memory of
 * its own stands for the screen. Since a successful allocation makes page 0 current, tests that
 * draw elsewhere allocate first and choose the page afterwards.
 */
#include <functional>
#include <set>
#include <string>

#include "gfx/picture.h"
#include "gfx_fixture.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/devices/clock.h"

namespace {

struct DrawCase {
    const char* name;
    std::function<void()> draw;
    std::vector<Rect> expected;  // the pixels of colour 9 afterwards; every other pixel stays 0
};

class PrimitiveTest : public GfxTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(PrimitiveTest, DrawsExactlyTheExpectedPixels) {
    GetParam().draw();
    EXPECT_EQ(pixels_not(0, 0), pixels_in(GetParam().expected));
    // The comparison above tells only that pixels are not 0, so the first corner of each rectangle
    // is checked for the colour itself.
    for (const Rect& r : GetParam().expected) {
        EXPECT_EQ(pixel(0, r.x1, r.y1), 9) << GetParam().name;
    }
}

// Boxes take inclusive corners, lines a start and a length: gfx_hline(315, 5, 5, 9) ends at 319. A
// three-row outline is two full rows and one pixel at each end of the middle row, with the inside
// left at 0. The diagonal from (-2, -1) passes (-1, 0) before it reaches the page at (0, 1), so
// two of its four pixels show. The outline reaching to (330, 210) has its right and bottom edges
// off the page, which leaves part of the top and left edges. Reversed corners draw nothing; they
// are not swapped.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(
        DrawCase{"outline_one_row", [] { gfx_box_outline(10, 10, 20, 10, 9); }, {{10, 10, 20, 10}}},
        DrawCase{"outline_two_rows", [] { gfx_box_outline(10, 10, 20, 11, 9); }, {{10, 10, 20, 11}}},
        DrawCase{"outline_three_rows",
                 [] { gfx_box_outline(10, 10, 20, 12, 9); },
                 {{10, 10, 20, 10}, {10, 12, 20, 12}, {10, 11, 10, 11}, {20, 11, 20, 11}}},
        DrawCase{"outline_one_column", [] { gfx_box_outline(5, 5, 5, 9, 9); }, {{5, 5, 5, 9}}},
        DrawCase{"outline_whole_screen",
                 [] { gfx_box_outline(0, 0, 319, 199, 9); },
                 {{0, 0, 319, 0}, {0, 199, 319, 199}, {0, 0, 0, 199}, {319, 0, 319, 199}}},
        DrawCase{"fill_one_pixel", [] { gfx_fill_box(7, 7, 7, 7, 9); }, {{7, 7, 7, 7}}},
        DrawCase{"fill_odd_width", [] { gfx_fill_box(3, 4, 7, 6, 9); }, {{3, 4, 7, 6}}},
        DrawCase{"fill_uses_the_low_byte", [] { gfx_fill_box(0, 0, 1, 1, 0x1209); }, {{0, 0, 1, 1}}},
        DrawCase{"hline_zero", [] { gfx_hline(10, 10, 0, 9); }, {}},
        DrawCase{"vline_zero", [] { gfx_vline(10, 10, 0, 9); }, {}},
        DrawCase{"dline_zero", [] { gfx_dline(10, 10, 0, 9); }, {}},
        DrawCase{"hline_to_the_right_edge", [] { gfx_hline(315, 5, 5, 9); }, {{315, 5, 319, 5}}},
        DrawCase{"vline_to_the_bottom", [] { gfx_vline(3, 195, 5, 9); }, {{3, 195, 3, 199}}},
        DrawCase{"dline", [] { gfx_dline(2, 3, 4, 9); }, {{2, 3, 2, 3}, {3, 4, 3, 4}, {4, 5, 4, 5}, {5, 6, 5, 6}}},
        // Off the page: only what lands on it is drawn, nothing wraps to the next row.
        DrawCase{"hline_past_the_edge", [] { gfx_hline(318, 0, 10, 9); }, {{318, 0, 319, 0}}},
        DrawCase{"vline_past_the_bottom", [] { gfx_vline(10, 190, 50, 9); }, {{10, 190, 10, 199}}},
        DrawCase{"dline_past_the_corner",
                 [] { gfx_dline(317, 196, 10, 9); },
                 {{317, 196, 317, 196}, {318, 197, 318, 197}, {319, 198, 319, 198}}},
        DrawCase{"dline_from_off_the_page", [] { gfx_dline(-2, -1, 4, 9); }, {{0, 1, 0, 1}, {1, 2, 1, 2}}},
        DrawCase{"fill_over_the_top_left", [] { gfx_fill_box(-5, -5, 2, 2, 9); }, {{0, 0, 2, 2}}},
        DrawCase{"fill_wholly_off_the_page", [] { gfx_fill_box(400, 10, 500, 20, 9); }, {}},
        DrawCase{"fill_reversed_corners", [] { gfx_fill_box(20, 20, 10, 10, 9); }, {}},
        DrawCase{"outline_past_the_corner",
                 [] { gfx_box_outline(310, 190, 330, 210, 9); },
                 {{310, 190, 319, 190}, {310, 191, 310, 199}}}),
    CaseName{});

TEST_F(GfxTest, ClearSetsEveryPixelOfTheCurrentPageOnly) {
    ASSERT_EQ(gfx_alloc_pages(1), PAGES_OK);
    gfx_current_page = 1;
    // The low byte of the colour counts, so 0x1234 clears to 0x34.
    gfx_clear(0x1234);
    EXPECT_TRUE(pixels_not(1, 0x34).empty());
    EXPECT_TRUE(pixels_not(0, 0).empty());
}

TEST_F(GfxTest, PrimitivesDrawOnTheCurrentPage) {
    ASSERT_EQ(gfx_alloc_pages(2), PAGES_OK);
    gfx_current_page = 2;
    // Gives page 2 the zeros of page 0, so the test assumes nothing about what a new page holds.
    gfx_copy_page(0, 2);
    gfx_fill_box(1, 1, 3, 3, 9);
    gfx_hline(0, 10, 5, 9);
    EXPECT_TRUE(pixels_not(0, 0).empty());
    EXPECT_EQ(pixels_not(2, 0), pixels_in({{1, 1, 3, 3}, {0, 10, 4, 10}}));
}

TEST_F(GfxTest, AllocRefusesCountsOutsideOneToThree) {
    // A successful allocation would reset this to 0, so a value that stays 2 shows that the
    // refusal changed nothing.
    gfx_current_page = 2;
    for (const std::uint16_t count : {0, 4, 65535}) {
        EXPECT_EQ(gfx_alloc_pages(count), PAGES_BAD_COUNT) << count;
        EXPECT_EQ(gfx_page_count, 0);
        EXPECT_EQ(gfx_current_page, 2);
        for (std::uint16_t page = 1; page <= 3; ++page) {
            EXPECT_EQ(gfx_page_address(page).data(), pc_video_frame().data());
        }
    }
}

TEST_F(GfxTest, AllocThreeGivesDistinctFramesAndPageZero) {
    gfx_current_page = 1;
    ASSERT_EQ(gfx_alloc_pages(3), PAGES_OK);
    EXPECT_EQ(gfx_page_count, 3);
    EXPECT_EQ(gfx_current_page, 0);
    const std::set<const std::uint8_t*> frames{gfx_page_address(0).data(), gfx_page_address(1).data(),
                                               gfx_page_address(2).data(), gfx_page_address(3).data()};
    // A set drops duplicates, so four entries mean that no two pages start at the same address.
    EXPECT_EQ(frames.size(), 4u);
    EXPECT_EQ(gfx_page_address(0).data(), pc_video_frame().data());
}

TEST_F(GfxTest, PagesThatAreNotAllocatedAreTheScreen) {
    fill_pattern(0);
    const std::vector<std::uint8_t> before(pc_video_frame().begin(), pc_video_frame().end());
    // Page 1 is the screen here, so source and destination are the same memory and the picture
    // must come through unchanged. Showing page 3 is the same situation.
    gfx_copy_page(0, 1);
    gfx_show_page(0);
    gfx_show_page(3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), pc_video_frame().begin()));
    EXPECT_EQ(gfx_page_address(7).data(), pc_video_frame().data());
}

TEST_F(GfxTest, CopyAndShowMoveWholePages) {
    ASSERT_EQ(gfx_alloc_pages(2), PAGES_OK);
    fill_pattern(0, 1);
    gfx_copy_page(0, 1);
    // Wiping page 0 means that the copy back from page 1 has to do the restoring.
    gfx_clear(0);
    gfx_copy_page(1, 0);
    // Page 2 gets the same pattern directly and serves as the reference.
    fill_pattern(2, 1);
    EXPECT_TRUE(std::ranges::equal(gfx_page_address(0), gfx_page_address(2)));

    fill_pattern(2, 5);
    // Set to 1 so that the reset to 0 by gfx_show_page can be seen; gfx_copy_page makes no such
    // reset.
    gfx_current_page = 1;
    gfx_show_page(2);
    EXPECT_EQ(gfx_current_page, 0);
    EXPECT_TRUE(std::ranges::equal(gfx_page_address(0), gfx_page_address(2)));
}

TEST_F(GfxTest, CopyPageLeavesTheCurrentPage) {
    ASSERT_EQ(gfx_alloc_pages(1), PAGES_OK);
    gfx_current_page = 1;
    gfx_copy_page(0, 1);
    EXPECT_EQ(gfx_current_page, 1);
}

TEST_F(GfxTest, FreePagesPointsTheEntriesAtTheScreenAgain) {
    ASSERT_EQ(gfx_alloc_pages(3), PAGES_OK);
    gfx_current_page = 3;
    gfx_free_pages();
    EXPECT_EQ(gfx_current_page, 0);
    // So gfx_page_count does not tell whether pages are still allocated after a free.
    EXPECT_EQ(gfx_page_count, 3);  // the count keeps its value
    for (std::uint16_t page = 1; page <= 3; ++page) {
        EXPECT_EQ(gfx_page_address(page).data(), pc_video_frame().data());
    }
    gfx_free_pages();  // a second free hands nothing back twice
    EXPECT_EQ(gfx_page_address(1).data(), pc_video_frame().data());
}

// The microseconds are written out and not computed, so the test cannot repeat an overflow in the
// wait: 66 * 1000 kept in 16 bits would be 66'000 - 65'536 = 464.
struct WaitCase {
    std::uint16_t ms;
    std::uint64_t us;
};

class WaitTest : public GfxTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTest, WaitsTheMillisecondsInMicroseconds) {
    const std::uint64_t start = pc_clock_now_us();
    gfx_wait_ms(GetParam().ms);
    const std::uint64_t waited = pc_clock_now_us() - start;
    // A wait may run over by less than a millisecond but must not end early.
    EXPECT_GE(waited, GetParam().us);
    EXPECT_LT(waited, GetParam().us + 1'000);
}

// 66 ms is more microseconds than 16 bits hold.
INSTANTIATE_TEST_SUITE_P(Waits, WaitTest,
                         ::testing::Values(WaitCase{0, 0}, WaitCase{1, 1'000}, WaitCase{66, 66'000},
                                           WaitCase{65535, 65'535'000}),
                         [](const ::testing::TestParamInfo<WaitCase>& wait) {
                             // WaitCase has no name field, so the test name is built from the
                             // milliseconds, as in 66_ms.
                             return std::to_string(wait.param.ms) + "_ms";
                         });

TEST_F(GfxTest, SwapBytes) {
    EXPECT_EQ(gfx_swap_bytes(0x1234), 0x3412);
    EXPECT_EQ(gfx_swap_bytes(0x00FF), 0xFF00);
}

TEST_F(GfxTest, SetClipStoresTheEdgesUnchanged) {
    // The edges are neither limited to the page nor put in order: right lies past 319 and bottom
    // is above top. Code that reads gfx_clip has to cope with such a window.
    gfx_set_clip(-10, 5, 400, -3);
    EXPECT_EQ(gfx_clip.left, -10);
    EXPECT_EQ(gfx_clip.top, 5);
    EXPECT_EQ(gfx_clip.right, 400);
    EXPECT_EQ(gfx_clip.bottom, -3);
}

TEST_F(GfxTest, DisplayEnableTurnsTheRefreshOnAndOff) {
    gfx_display_enable(0);
    EXPECT_FALSE(pc_video_refresh_on());
    // 2 shows that a nonzero value other than 1 switches the refresh on as well.
    gfx_display_enable(2);
    EXPECT_TRUE(pc_video_refresh_on());
}

TEST_F(GfxTest, Mode13LoadsTheProgramPalette) {
    pc_video_set_mode(VideoMode::text3);
    // Makes gfx_palette differ from the built-in table in one component, so the DAC shows which of
    // the two was loaded.
    gfx_palette[9 * 3] = 0x01;
    gfx_mode13_on();
    EXPECT_EQ(pc_video_mode(), VideoMode::mode13);
    const auto dac = pc_dac_table();
    EXPECT_EQ(dac[9 * 3], 0x01);
    EXPECT_TRUE(std::equal(dac.begin() + 10 * 3, dac.end(), BUILTIN_PALETTE.begin() + 10 * 3));
}

TEST_F(GfxTest, ReturnToTextShutsMouseAndKeyboardHookDown) {
    mouse_init();
    kbd_install_hook();
    // Both have to be on first, or the zeros checked after the return to text would prove nothing.
    ASSERT_EQ(mouse_installed, 1);
    ASSERT_EQ(kbd_hook_installed, 1);
    gfx_return_to_text();
    EXPECT_EQ(pc_video_mode(), VideoMode::text3);
    EXPECT_EQ(mouse_installed, 0);
    EXPECT_EQ(kbd_hook_installed, 0);
    gfx_return_to_text();  // nothing left to shut down: harmless
    EXPECT_EQ(pc_video_mode(), VideoMode::text3);
}

}  // namespace
