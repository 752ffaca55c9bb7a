// The frame's way into the window pixels: what changed, where the frame lies and which frame pixel each window
// pixel shows.
#include "platform/hosts/window_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Frame = std::array<std::uint8_t, VIDEO_FRAME_BYTES>;

// Each case starts from a zeroed frame that has already been taken and whose rectangles are
// drained, so the second take sees only the pixels the case sets.
TEST(FrameDamage, ChangedRowsBecomeRectanglesOfTheirChangedColumns) {
    struct Pixel {
        int x, y;
    };
    struct Case {
        const char* what;
        std::vector<Pixel> changed;
        std::vector<PixelRect> rects;
    };
    // A rectangle spans the lowest to the highest changed column of its run of rows. Changes at
    // columns 10, 20 and 15 in rows 3 to 5 give x 10, width 20 - 10 + 1 = 11 and height 3.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 7}}, {{5, 7, 1, 1}}},
        {"touching rows join, as wide as both", {{10, 3}, {20, 4}, {15, 5}}, {{10, 3, 11, 3}}},
        {"a clean row between parts them", {{10, 3}, {12, 5}}, {{10, 3, 1, 1}, {12, 5, 1, 1}}},
        {"the corners", {{0, 0}, {319, 199}}, {{0, 0, 1, 1}, {319, 199, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDamage damage;
        Frame frame{};
        damage.take(frame);
        damage.take_rects();  // a new damage is all out of date
        EXPECT_FALSE(damage.any());
        for (const Pixel& p : c.changed) {
            frame[static_cast<std::size_t>(p.y * VIDEO_WIDTH + p.x)] = 9;
        }
        EXPECT_EQ(damage.take(frame), !c.changed.empty());
        EXPECT_EQ(damage.take_rects(), c.rects);
        EXPECT_FALSE(damage.any());
        // Pixel (5, 7) is set only in the one-pixel case, so the copy must hold 9 there and 0 in
        // the other cases.
        EXPECT_EQ(damage.copy()[static_cast<std::size_t>(7 * VIDEO_WIDTH + 5)], frame[7 * VIDEO_WIDTH + 5]);
    }
}

TEST(FrameDamage, ChangesAddUpUntilTakenAndAChangeBackStillCounts) {
    FrameDamage damage;
    Frame frame{};
    damage.take(frame);
    damage.take_rects();
    frame[2 * VIDEO_WIDTH + 30] = 1;
    damage.take(frame);
    frame[2 * VIDEO_WIDTH + 30] = 0;  // the display still shows 0 here, but the copy says 1: redraw it
    frame[2 * VIDEO_WIDTH + 40] = 1;
    EXPECT_TRUE(damage.take(frame));
    // Both takes feed one rectangle: column 30 from the first, columns 30 and 40 from the second,
    // so x 30 and width 11 in row 2.
    EXPECT_EQ(damage.take_rects(), (std::vector<PixelRect>{{30, 2, 11, 1}}));
    EXPECT_FALSE(damage.take(frame));
    damage.mark_all();
    EXPECT_EQ(damage.take_rects(), (std::vector<PixelRect>{{0, 0, VIDEO_WIDTH, VIDEO_HEIGHT}}));
}

TEST(WindowFrame, TheLetterboxKeepsWholeScalesAndTheAspect) {
    struct Case {
        int width, height;
        bool aspect;
        PixelRect box;
    };
    // With the aspect kept, one scale step is 320 x 240, otherwise 320 x 200. For 1920 x 1080 the
    // height allows 4 steps, 1280 x 960, and halving the spare 640 and 120 gives (320, 60). At 300
    // x 240 the height becomes 300 * 240 / 320 = 225, and the spare 15 rows halve to 7, rounded
    // down.
    const Case cases[] = {
        {320, 240, true, {0, 0, 320, 240}},       {960, 720, true, {0, 0, 960, 720}},
        {960, 600, false, {0, 0, 960, 600}},      {1024, 768, true, {32, 24, 960, 720}},
        {1920, 1080, true, {320, 60, 1280, 960}}, {800, 480, true, {80, 0, 640, 480}},
        {300, 240, true, {0, 7, 300, 225}},  // smaller than the frame: as large as fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(pc_window_letterbox(c.width, c.height, c.aspect), c.box);
    }
}

// Every window pixel shows frame pixel (c * 320 / w, r * 200 / h) of the box, whatever part is drawn, and the
// part's cover is exactly the window pixels that show it; in 32-bit pixels and in 8-bit ones (colour-map cells).
TEST(WindowFrame, EachWindowPixelShowsItsNearestFramePixel) {
    // Neighbouring pixels differ by 7 across and 13 down, modulo 256, so sampling one column or
    // row off shows up as a wrong value.
    Frame frame{};
    for (int y = 0; y < VIDEO_HEIGHT; ++y) {
        for (int x = 0; x < VIDEO_WIDTH; ++x) {
            frame[static_cast<std::size_t>(y * VIDEO_WIDTH + x)] = static_cast<std::uint8_t>(x * 7 + y * 13);
        }
    }
    std::array<std::uint32_t, 256> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // No 32-bit entry is 0, so a drawn pixel can't pass for the untouched background.
        palette[i] = 0x1000 + static_cast<std::uint32_t>(255 - i);
    }
    const PixelRect boxes[] = {{0, 0, 320, 240}, {5, 3, 960, 720}, {0, 0, 300, 225}, {2, 1, 640, 400}};
    // In the 300-wide box the last column shows frame column 299 * 320 / 300 = 318, so no window
    // pixel shows the corner part at column 319 and nothing may be drawn for it.
    const PixelRect parts[] = {{0, 0, VIDEO_WIDTH, VIDEO_HEIGHT}, {17, 33, 10, 12}, {319, 199, 1, 1}};
    for (const int bytes : {4, 1}) {
        for (const PixelRect& box : boxes) {
            for (const PixelRect& part : parts) {
                SCOPED_TRACE(testing::Message() << bytes << "-byte pixels, box " << box.w << " x " << box.h
                                                << ", part at " << part.x << ", " << part.y);
                // Two spare columns and rows past the box catch drawing beyond its right and
                // bottom edges.
                const int width = box.x + box.w + 2;
                const int height = box.y + box.h + 2;
                std::vector<std::uint8_t> window(static_cast<std::size_t>(width * height * bytes), 0);
                const PixelRect cover =
                    pc_window_draw_part(frame, palette, box, part, window.data(), width * bytes, bytes);
                EXPECT_EQ(cover, pc_window_cover(box, part));
                int wrong = 0;
                for (int row = 0; row < height; ++row) {
                    for (int column = 0; column < width; ++column) {
                        const bool in_box =
                            column >= box.x && column < box.x + box.w && row >= box.y && row < box.y + box.h;
                        // Division rounds down: in the 960 x 720 box at (5, 3), column 8 gives 3 *
                        // 320 / 960 = 1, while row 6 still gives 3 * 200 / 720 = 0.
                        const int x = in_box ? (column - box.x) * VIDEO_WIDTH / box.w : -1;
                        const int y = in_box ? (row - box.y) * VIDEO_HEIGHT / box.h : -1;
                        const bool in_part =
                            in_box && x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h;
                        // Outside the part the zero fill must survive. The test of in_part also
                        // keeps the -1 coordinates from indexing the frame.
                        const std::uint32_t value =
                            in_part ? palette[frame[static_cast<std::size_t>(y * VIDEO_WIDTH + x)]] : 0;
                        const std::uint32_t want = bytes == 1 ? value & 0xFF : value;
                        const std::uint8_t* at =
                            window.data() + static_cast<std::size_t>((row * width + column) * bytes);
                        std::uint32_t got = *at;
                        if (bytes == 4) {
                            // The copy reads the pixel in the machine's own byte order without
                            // casting the byte pointer.
                            std::memcpy(&got, at, sizeof(got));
                        }
                        wrong += got != want ? 1 : 0;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

}  // namespace
