// The --gif capture: which frames it takes, when, in which colours, and at which size.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif_frames.h"
#include "host_fixture.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/machine.h"
#include "platform/devices/video.h"
#include "platform/hosts/gif_capture.h"

namespace {

// Capture times are in microseconds; GIF delays are in hundredths of a second, 10 * MS each.
constexpr std::uint64_t MS = 1000;

// Gives the capture a mode 13h screen with red, green and a second red. The tests change the frame
// or the colours, call take with times they make up, and read the finished file back with
// gif_read.
class Gif : public HostTest {
protected:
    void SetUp() override {
        start_headless("wait 60000\n");
        pc_video_set_mode(VideoMode::mode13);
        set_colour(1, 0x3F, 0, 0);
        set_colour(2, 0, 0x3F, 0);
        set_colour(3, 0x3F, 0, 0);  // the same red as entry 1
    }
    static void set_colour(std::uint8_t entry, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        pc_dac_set_write_index(entry);
        for (const std::uint8_t value : {red, green, blue}) {
            pc_dac_write(value);
        }
    }
    static void plot(int x, int y, std::uint8_t colour) {
        pc_video_frame()[static_cast<std::size_t>(y * VIDEO_WIDTH + x)] = colour;
    }
    // The screen's pixel (x, y) as the display shows it.
    static std::uint32_t shown(int x, int y) {
        // Looks the pixel up in the palette of this moment, so it can only be compared with a GIF
        // frame taken since the last change of screen or colours.
        const auto colours = pc_video_visible_palette();
        return colours[pc_video_frame()[static_cast<std::size_t>(y * VIDEO_WIDTH + x)]];
    }
    // `width` is that of the GIF's screen, which is larger than the frame's 320 when the capture
    // is scaled.
    static std::uint32_t pixel(const GifShown& frame, int width, int x, int y) {
        return frame.screen[static_cast<std::size_t>(y * width + x)];
    }
};

TEST_F(Gif, AFrameWhereTheScreenChangedShownUntilTheNext) {
    const auto file = test_file(".gif");
    {
        // The inner block ends the capture's life before the file is read back.
        GifCapture gif(file, 1, false);
        EXPECT_EQ(gif.take(0), MACHINE_NEVER);
        plot(10, 20, 1);
        gif.take(100 * MS);
        gif.take(150 * MS);  // nothing changed: no frame
        plot(11, 20, 2);
        plot(300, 190, 2);
        // 304 ms is 30.4 hundredths and rounds to 30. The delays are differences of rounded times,
        // 30 - 10 = 20 and then 100 - 30 = 70, so rounding errors do not add up over a run.
        gif.take(304 * MS);
        gif.finish(1000 * MS);
    }
    const GifMovie movie = gif_read(file);
    EXPECT_TRUE(movie.loops);
    ASSERT_EQ(movie.frames.size(), 3U);
    EXPECT_EQ(movie.frames[0].width, 320);
    EXPECT_EQ(movie.frames[0].height, 200);
    EXPECT_EQ(movie.frames[0].delay_cs, 10);
    EXPECT_EQ(movie.frames[1].delay_cs, 20);
    EXPECT_EQ(movie.frames[2].delay_cs, 70);
    // Only what changed, each frame drawn over the one before.
    EXPECT_EQ((std::array{movie.frames[1].left, movie.frames[1].top, movie.frames[1].width, movie.frames[1].height}),
              (std::array{10, 20, 1, 1}));
    // The smallest rectangle around both changes, (11, 20) and (300, 190): 300 - 11 + 1 = 290 wide
    // and 190 - 20 + 1 = 171 high.
    EXPECT_EQ((std::array{movie.frames[2].left, movie.frames[2].top, movie.frames[2].width, movie.frames[2].height}),
              (std::array{11, 20, 290, 171}));
    for (const GifShown& frame : movie.frames) {
        EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
        EXPECT_FALSE(frame.own_palette);
    }
    EXPECT_EQ(pixel(movie.frames[1], 320, 10, 20), 0xFF0000U);
    EXPECT_EQ(pixel(movie.frames[1], 320, 11, 20), 0U);
    for (int y = 0; y < VIDEO_HEIGHT; ++y) {
        for (int x = 0; x < VIDEO_WIDTH; ++x) {
            // Each GifShown holds the whole screen as it stands after that frame, so the small
            // rectangles must add up to the full picture. ASSERT stops at the first wrong pixel
            // instead of reporting thousands.
            ASSERT_EQ(pixel(movie.frames[2], 320, x, y), shown(x, y)) << x << ", " << y;
        }
    }
}

TEST_F(Gif, AScreenThatStaysLongerThanAGifDelayKeepsItsTime) {
    const auto file = test_file(".gif");
    {
        GifCapture gif(file, 1, false);
        plot(0, 0, 1);
        gif.take(0);
        plot(0, 0, 2);
        gif.take(700'000 * MS);  // 70,000 hundredths; a delay holds 65,535 at most
        gif.finish(701'000 * MS);
    }
    const GifMovie movie = gif_read(file);
    // Two screens make three frames: the first is held for 65,535 hundredths, and the 4,465 left
    // go to a second frame that looks the same.
    ASSERT_EQ(movie.frames.size(), 3U);
    EXPECT_EQ(movie.frames[0].delay_cs, 65'535);
    EXPECT_TRUE(movie.frames[1].screen == movie.frames[0].screen);  // the rest of the time, nothing drawn
    EXPECT_EQ(movie.frames[2].start_cs, 70'000U);
    EXPECT_EQ(pixel(movie.frames[2], 320, 0, 0), 0x00FF00U);
}

TEST_F(Gif, AtMostOneFrameEveryTwoHundredthsAndTheLaterScreenWins) {
    const auto file = test_file(".gif");
    {
        GifCapture gif(file, 1, false);
        gif.take(0);
        plot(0, 0, 1);
        gif.take(100 * MS);
        plot(0, 0, 2);
        // Hundredth 10.5 rounds to 11, one after the frame before: the change waits for hundredth 12.
        EXPECT_EQ(gif.take(105 * MS), 115 * MS);
        plot(0, 0, 3);
        plot(1, 0, 2);
        EXPECT_EQ(gif.take(115 * MS), MACHINE_NEVER);
        // Plotted after the last take and so never in the file: finish only closes the last frame,
        // and (1, 0) stays green below.
        plot(1, 0, 0);
        gif.finish(116 * MS);
    }
    const GifMovie movie = gif_read(file);
    ASSERT_EQ(movie.frames.size(), 3U);
    EXPECT_EQ(movie.frames[1].delay_cs, 2);
    EXPECT_EQ(movie.frames[2].start_cs, 12U);
    EXPECT_EQ(movie.frames[2].delay_cs, 2);  // the last frame too, though the run ended at once
    // Green was never taken; entry 3 is entry 1's red again, so only (1, 0) looks different.
    EXPECT_EQ(pixel(movie.frames[2], 320, 0, 0), 0xFF0000U);
    EXPECT_EQ(pixel(movie.frames[2], 320, 1, 0), 0x00FF00U);
    // Frames are compared by the colours shown, not by entry numbers. Pixel (0, 0) went from entry
    // 1 to entry 3, both red, and so stays out of the rectangle.
    EXPECT_EQ((std::array{movie.frames[2].left, movie.frames[2].width}), (std::array{1, 1}));
}

// The frames fall at hundredths 0, 10, 12, 20 and 30. Frame 2 gets the global palette only because
// frame 3 repeats its colours, so the choice is known one frame later than the frame it first
// applies to.
TEST_F(Gif, TheGamesColoursOnceSettledAreTheGlobalPaletteAndOthersComeWithTheirOwn) {
    const auto file = test_file(".gif");
    {
        GifCapture gif(file, 1, false);
        pc_video_set_refresh(false);  // black: not the game's colours
        // Plotted while refresh is off: the frame memory holds colours 1 and 2, but the capture
        // must show black.
        plot(5, 5, 1);
        plot(6, 5, 2);
        gif.take(0);
        set_colour(2, 0, 0, 0);  // the colours written in two bursts: a frame between them
        pc_video_set_refresh(true);
        gif.take(100 * MS);
        set_colour(2, 0, 0x3F, 0);
        gif.take(120 * MS);
        plot(7, 5, 1);
        gif.take(200 * MS);         // the same colours two frames in a row: settled
        set_colour(2, 0, 0, 0x3F);  // only the pixels of entry 2 look different
        gif.take(300 * MS);
        gif.finish(400 * MS);
    }
    const GifMovie movie = gif_read(file);
    ASSERT_EQ(movie.frames.size(), 5U);
    // The first element is spelled out as a pair so that the list's type can be deduced; the
    // braces after it convert to that type.
    for (const auto& [frame, own] : {std::pair{0, true}, {1, true}, {2, false}, {3, false}, {4, true}}) {
        EXPECT_EQ(movie.frames[static_cast<std::size_t>(frame)].own_palette, own) << frame;
    }
    // No pixel was plotted before this frame; the new colour of entry 2 alone changes (6, 5).
    // Pixel (7, 5) lies outside the rectangle and keeps its red from the frame before.
    EXPECT_EQ((std::array{movie.frames[4].left, movie.frames[4].top, movie.frames[4].width, movie.frames[4].height}),
              (std::array{6, 5, 1, 1}));
    EXPECT_EQ(pixel(movie.frames[0], 320, 5, 5), 0U);
    EXPECT_EQ(pixel(movie.frames[1], 320, 5, 5), 0xFF0000U);
    EXPECT_EQ(pixel(movie.frames[1], 320, 6, 5), 0U);
    EXPECT_EQ(pixel(movie.frames[2], 320, 6, 5), 0x00FF00U);
    EXPECT_EQ(pixel(movie.frames[4], 320, 7, 5), 0xFF0000U);
    EXPECT_EQ(pixel(movie.frames[4], 320, 6, 5), 0x0000FFU);
}

// No colours are seen in two frames running, so shown time decides: green 100 ms, blue 500 ms,
// yellow 200 ms. Yellow's share is known only at finish, so the choice cannot be made earlier.
TEST_F(Gif, ColoursThatNeverSettleGiveTheGlobalPaletteToThoseShownLongest) {
    const auto file = test_file(".gif");
    {
        GifCapture gif(file, 1, false);
        plot(5, 5, 2);
        gif.take(0);  // green for 0.1 s
        set_colour(2, 0, 0, 0x3F);
        gif.take(100 * MS);  // blue for 0.5 s
        set_colour(2, 0x3F, 0x3F, 0);
        gif.take(600 * MS);  // yellow for 0.2 s
        gif.finish(800 * MS);
    }
    const GifMovie movie = gif_read(file);
    ASSERT_EQ(movie.frames.size(), 3U);
    EXPECT_TRUE(movie.frames[0].own_palette);
    // Blue is the middle frame, so taking simply the first or the last colours would fail here.
    EXPECT_FALSE(movie.frames[1].own_palette);
    EXPECT_TRUE(movie.frames[2].own_palette);
    EXPECT_EQ(pixel(movie.frames[2], 320, 5, 5), 0xFFFF00U);
}

TEST_F(Gif, ScaledByWholeMultiplesWithTheRowsOfTheFourByThreeScreenAsAnOption) {
    struct Size {
        int scale;
        bool aspect;
        int width;
        int height;
    };
    for (const Size size :
         {Size{1, false, 320, 200}, Size{2, false, 640, 400}, Size{1, true, 320, 240}, Size{3, true, 960, 720}}) {
        const auto file = test_file(".gif");
        for (int i = 0; i < VIDEO_FRAME_BYTES; ++i) {
            // A pattern that varies along rows and from row to row, so a shifted or wrongly
            // repeated row or column shows up.
            pc_video_frame()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 7 == 0 ? 1 : i % 3);
        }
        {
            GifCapture gif(file, size.scale, size.aspect);
            gif.take(0);
            // Row 101 is drawn once at 240 rows, as row 122, and four times at 720, as rows 364 to
            // 367. A rectangle scaled by the plain multiple would miss them.
            plot(100, 101, 1);  // a changed rectangle lands on its rows too
            gif.take(50 * MS);
            gif.finish(100 * MS);
        }
        const GifMovie movie = gif_read(file);
        ASSERT_EQ(movie.width, size.width) << size.scale;
        ASSERT_EQ(movie.height, size.height) << size.scale;
        ASSERT_EQ(movie.frames.size(), 2U);
        std::vector<std::uint32_t> screen;
        for (int y = 0; y < VIDEO_HEIGHT; ++y) {
            for (int x = 0; x < VIDEO_WIDTH; ++x) {
                screen.push_back(shown(x, y));
            }
        }
        std::vector<std::uint32_t> expected;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                // Multiplying before dividing keeps the integer row mapping exact. At 240 rows,
                // output rows 0 to 5 show screen rows 0, 0, 1, 2, 3 and 4: every sixth row is a
                // repeat.
                expected.push_back(
                    screen[static_cast<std::size_t>(y * VIDEO_HEIGHT / size.height * VIDEO_WIDTH + x / size.scale)]);
            }
        }
        // Frame 1's screen includes what frame 0 drew, so one comparison covers both the full
        // frame and the changed rectangle.
        const auto at = std::mismatch(expected.begin(), expected.end(), movie.frames[1].screen.begin()).first;
        EXPECT_EQ(at, expected.end()) << size.scale << (size.aspect ? " 4:3: " : ": ") << "pixel "
                                      << (at - expected.begin()) % size.width << ", "
                                      << (at - expected.begin()) / size.width;
    }
}

TEST_F(Gif, AFileThatCannotBeCreatedSaysWhyInOneLine) {
    try {
        // The constructor itself must throw, so a bad path is known before any frame is taken.
        GifCapture gif("/nonexistent/zeplo/run.gif", 1, false);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write '/nonexistent/zeplo/run.gif': No such file or directory");
    }
}

}  // namespace
