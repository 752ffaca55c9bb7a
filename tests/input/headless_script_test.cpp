// End to end in the headless host: a script moves and clicks; the driver's events, the module's latches and
// the cursor on the captured screens are exactly what the script makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/image_block.h"
#include "gfx/screen.h"
#include "input/mouse.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host.h"

namespace {

constexpr std::uint8_t CURSOR_COLOUR = 0xC8;

struct DriverEvent {
    std::uint16_t buttons, x, y;
    bool operator==(const DriverEvent&) const = default;
};
std::vector<DriverEvent> events;
int double_clicks = 0;

// Stands between the driver and the module to see every event the driver delivers.
void recording_handler(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    events.push_back({buttons, x, y});
    mouse_event_handler(buttons, x, y);
}

std::uint8_t background(int x, int y) { return static_cast<std::uint8_t>((x * 5 + y * 3) % 173); }

std::vector<std::uint8_t> read_frame(const std::filesystem::path& dump) {
    std::ifstream in(dump, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    bytes.resize(VIDEO_FRAME_BYTES);
    return bytes;
}

// The pixels of `frame` that are not the background, each with its colour.
struct Pixel {
    int x, y;
    std::uint8_t colour;
    bool operator==(const Pixel&) const = default;
};
std::vector<Pixel> foreground(const std::vector<std::uint8_t>& frame) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < VIDEO_HEIGHT; ++y) {
        for (int x = 0; x < VIDEO_WIDTH; ++x) {
            const std::uint8_t colour = frame[static_cast<std::size_t>(y * VIDEO_WIDTH + x)];
            if (colour != background(x, y)) {
                pixels.push_back({x, y, colour});
            }
        }
    }
    return pixels;
}
// A 3 x 3 cursor of colour C8h drawn at (x, y), cut at the screen's right and bottom edges.
std::vector<Pixel> cursor_at(int x, int y) {
    std::vector<Pixel> pixels;
    for (int py = y; py < std::min(y + 3, VIDEO_HEIGHT); ++py) {
        for (int px = x; px < std::min(x + 3, VIDEO_WIDTH); ++px) {
            pixels.push_back({px, py, CURSOR_COLOUR});
        }
    }
    return pixels;
}

TEST(HeadlessScript, MovesAndClicksGiveExactlyTheDriverEventsLatchesAndCursorPixels) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zeplo-input-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path script = dir / "moves.txt";
    std::ofstream(script) << "wait 100\n"
                             "move 50 40\n"
                             "wait 100\n"
                             "dump "
                          << (dir / "a.raw").string()
                          << "\n"
                             "click 200 120\n"  // move, press, 50 ms, release
                             "click 200 120\n"  // pressed again at once: a double click
                             "wait 100\n"
                             "dump "
                          << (dir / "b.raw").string()
                          << "\n"
                             "wait 300\n"
                             "click 200 120\n"  // 450 ms after the last release: none
                             "move 319 199\n"
                             "wait 100\n"
                             "dump "
                          << (dir / "c.raw").string() << "\n";

    HostOptions options;
    options.headless = true;
    options.mute = true;
    options.script = script;
    pc_host_start(options);
    gfx_init();
    gfx_mode13_on();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            gfx_page_address(0)[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = background(x, y);
        }
    }
    mouse_init();
    pc_mouse_set_handler(0x1F, recording_handler);
    ImageBlock cursor(3, 3);
    std::ranges::fill(cursor.pixels(), CURSOR_COLOUR);
    mouse_set_cursor_image(cursor);
    mouse_show_cursor();
    events.clear();
    double_clicks = 0;
    mouse_on_double_click = [] { ++double_clicks; };

    // The main line polls the driver as play mode does, until the script ends.
    bool quit = false;
    try {
        for (int pass = 0; pass < 100'000; ++pass) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            mouse_get_state(&x, &y);
        }
    } catch (const HostQuit&) {
        quit = true;
    }
    EXPECT_TRUE(quit);

    const std::vector<DriverEvent> expected = {
        {0, 100, 40},                                 // move 50 40
        {0, 400, 120}, {1, 400, 120}, {0, 400, 120},  // first click
        {1, 400, 120}, {0, 400, 120},                 // second click, no motion
        {1, 400, 120}, {0, 400, 120},                 // third click
        {0, 638, 199},                                // move 319 199
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(double_clicks, 1);
    EXPECT_EQ(mouse_x, 319);
    EXPECT_EQ(mouse_y, 199);
    EXPECT_EQ(mouse_left_down, 0);
    EXPECT_EQ(mouse_double_clicked, 0);
    EXPECT_EQ(mouse_click_armed, 0);
    EXPECT_EQ(mouse_moved, 1);
    // The last clean release came at 750 ms of machine time: tick 13 at 18.2 ticks a second.
    EXPECT_EQ(mouse_release_tick, 13);

    EXPECT_EQ(foreground(read_frame(dir / "a.raw")), cursor_at(50, 40));
    EXPECT_EQ(foreground(read_frame(dir / "b.raw")), cursor_at(200, 120));
    EXPECT_EQ(foreground(read_frame(dir / "c.raw")), cursor_at(319, 199));

    mouse_shutdown();
    pc_host_stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
