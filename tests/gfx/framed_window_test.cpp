/*
 * Draws frames and opens windows on a mode 13h page, then reads the pixels back to check colours,
 * size limits and restoring. Each test starts from a page filled with one background colour, so a
 * pixel that differs from it was painted. The corners passed in are inclusive. A window differs
 * from a bare frame in keeping the pixels it covers, which closing puts back, so the tests pair
 * each successful open with a close.
 */
#include <array>
#include <string_view>

#include "gfx/framed_window.h"
#include "gfx_fixture.h"

namespace {

// Must differ from the lit, shaded and face colours, or painted pixels would pass for untouched
// ones.
constexpr std::uint8_t BACKGROUND = 99;

// L lit, S shaded, f face.
constexpr std::array<std::string_view, 13> FRAME_13{
    "LLLLLLLLLLLLL", "LLLLLLLLLLLLS", "LLfffffffffSS", "LLfffffffffSS", "LLfffffffffSS",
    "LLfffSSSfffSS", "LLfffSfLfffSS", "LLfffSLLfffSS", "LLfffffffffSS", "LLfffffffffSS",
    "LLfffffffffSS", "LLSSSSSSSSSSS", "LSSSSSSSSSSSS",
};

// Any letter other than L and S counts as face, so a typo in the picture is not reported.
std::uint8_t colour_of(char c) { return c == 'L' ? FRAME_LIT : c == 'S' ? FRAME_SHADED : FRAME_FACE; }

class FrameTest : public GfxTest {
protected:
    void SetUp() override {
        // The base set-up resets the module and sets the video mode, so it comes before the clear.
        GfxTest::SetUp();
        gfx_clear(BACKGROUND);
    }
};

TEST_F(FrameTest, TheSmallestFrame) {
    ASSERT_EQ(gfx_draw_frame(20, 30, 32, 42), FRAME_OK);
    for (int row = 0; row < 13; ++row) {
        for (int column = 0; column < 13; ++column) {
            EXPECT_EQ(pixel(0, 20 + column, 30 + row), colour_of(FRAME_13[row][column])) << column << "," << row;
        }
    }
    // Both lists are built row by row, so they compare directly; a pixel painted outside the frame
    // fails here.
    EXPECT_EQ(pixels_not(0, BACKGROUND), pixels_in({{20, 30, 32, 42}}));
}

TEST_F(FrameTest, AFullScreenFrame) {
    ASSERT_EQ(gfx_draw_frame(0, 0, 319, 199), FRAME_OK);
    EXPECT_EQ(pixel(0, 319, 0), FRAME_LIT);
    EXPECT_EQ(pixel(0, 0, 199), FRAME_LIT);
    EXPECT_EQ(pixel(0, 319, 199), FRAME_SHADED);
    // The inner outline lies 5 pixels in from each edge (319 - 5 = 314, 199 - 5 = 194) with its
    // shading reversed: lit at the bottom right, where the outer edge is shaded.
    EXPECT_EQ(pixel(0, 5, 194), FRAME_SHADED);
    EXPECT_EQ(pixel(0, 314, 5), FRAME_SHADED);
    EXPECT_EQ(pixel(0, 314, 194), FRAME_LIT);
    EXPECT_EQ(pixel(0, 160, 100), FRAME_FACE);
    EXPECT_TRUE(pixels_not(0, BACKGROUND).size() == PAGE_SIZE);
}

// The expected results of gfx_draw_frame and gfx_open_window for one rectangle; they part near
// full screen, where x2 - x1 = 319 suits a frame but a window takes at most 318.
struct SizeCase {
    Rect rect;
    std::int16_t frame;
    std::int16_t window;
};

class FrameSizeTest : public FrameTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FrameSizeTest, RefusesSizesOutsideTheLimits) {
    const Rect& r = GetParam().rect;
    const auto x1 = static_cast<std::int16_t>(r.x1);
    const auto y1 = static_cast<std::int16_t>(r.y1);
    const auto x2 = static_cast<std::int16_t>(r.x2);
    const auto y2 = static_cast<std::int16_t>(r.y2);
    FramedWindow window;
    EXPECT_EQ(gfx_open_window(x1, y1, x2, y2, window), GetParam().window);
    // The position is stored even when the window is refused.
    EXPECT_EQ(window.x, x1);
    EXPECT_EQ(window.y, y1);
    if (GetParam().window != FRAME_OK) {
        EXPECT_FALSE(window.saved.allocated());
        EXPECT_TRUE(pixels_not(0, BACKGROUND).empty());
    } else {
        // Closing restores the background, which the check after a refused frame below relies on.
        gfx_close_window(window);
    }
    EXPECT_EQ(gfx_draw_frame(x1, y1, x2, y2), GetParam().frame);
    if (GetParam().frame != FRAME_OK) {
        EXPECT_TRUE(pixels_not(0, BACKGROUND).empty());
    }
}

// Width is judged before height: 10 to 21 both ways is a difference of 11, one short of the
// minimum, and reports the width. Reversed corners count as a bad width too.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameSizeTest,
                         ::testing::Values(SizeCase{{0, 0, 319, 199}, FRAME_OK, FRAME_BAD_WIDTH},
                                           SizeCase{{0, 0, 318, 199}, FRAME_OK, FRAME_BAD_HEIGHT},
                                           SizeCase{{0, 0, 318, 198}, FRAME_OK, FRAME_OK},
                                           SizeCase{{10, 10, 21, 40}, FRAME_BAD_WIDTH, FRAME_BAD_WIDTH},
                                           SizeCase{{10, 10, 40, 21}, FRAME_BAD_HEIGHT, FRAME_BAD_HEIGHT},
                                           SizeCase{{10, 10, 21, 21}, FRAME_BAD_WIDTH, FRAME_BAD_WIDTH},
                                           SizeCase{{0, 0, 320, 50}, FRAME_BAD_WIDTH, FRAME_BAD_WIDTH},
                                           SizeCase{{0, 0, 50, 200}, FRAME_BAD_HEIGHT, FRAME_BAD_HEIGHT},
                                           SizeCase{{40, 40, 10, 60}, FRAME_BAD_WIDTH, FRAME_BAD_WIDTH}),
                         [](const ::testing::TestParamInfo<SizeCase>& size) {
                             // Test names allow only letters, digits and underscores, so
                             // coordinates here must not be negative.
                             const Rect& r = size.param.rect;
                             return "from_" + std::to_string(r.x1) + "_" + std::to_string(r.y1) + "_to_" +
                                    std::to_string(r.x2) + "_" + std::to_string(r.y2);
                         });

TEST_F(FrameTest, OpenThenCloseLeavesTheScreenAsItWas) {
    // On a plain background, pixels restored to the wrong place would go unnoticed.
    fill_pattern(0);
    const std::vector<std::uint8_t> before(pc_video_frame().begin(), pc_video_frame().end());
    FramedWindow window;
    ASSERT_EQ(gfx_open_window(30, 40, 150, 90, window), FRAME_OK);
    EXPECT_EQ(pixel(0, 30, 40), FRAME_LIT);
    EXPECT_FALSE(std::ranges::equal(before, pc_video_frame()));
    gfx_close_window(window);
    EXPECT_TRUE(std::ranges::equal(before, pc_video_frame()));
    EXPECT_FALSE(window.saved.allocated());
}

TEST_F(FrameTest, CentredWindow) {
    FramedWindow window;
    ASSERT_EQ(gfx_open_window_centred(192, 55, window), FRAME_OK);
    // The arguments are corner distances, not pixel counts: x = (320 - 192) / 2 = 64, y = (200 -
    // 55) / 2 = 72 rounded down, and the saved area is 193 by 56.
    EXPECT_EQ(window.x, 64);
    EXPECT_EQ(window.y, 72);
    EXPECT_EQ(window.saved.width(), 193);
    EXPECT_EQ(window.saved.height(), 56);
    EXPECT_EQ(pixels_not(0, BACKGROUND), pixels_in({{64, 72, 256, 127}}));
    gfx_close_window(window);
    EXPECT_TRUE(pixels_not(0, BACKGROUND).empty());
}

}  // namespace
