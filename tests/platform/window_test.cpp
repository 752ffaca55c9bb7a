// The window host under SDL's dummy drivers (ctest sets SDL_VIDEODRIVER and SDL_AUDIODRIVER to dummy). Host
// input is pushed into SDL's queue as the window system would deliver it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "host_fixture.h"
#include "platform/devices/clock.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host.h"

namespace {

class WindowHostTest : public HostTest {
protected:
    void start_window(int scale, bool aspect, bool mute = true, bool fullscreen = false) {
        HostOptions options;
        options.scale = scale;
        options.aspect = aspect;
        options.mute = mute;
        options.fullscreen = fullscreen;
        pc_host_start(options);
    }

    static void push_motion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }

    static void push_button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    static void push_key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
};

TEST_F(WindowHostTest, StartsShowsAFrameWaitsAndStopsWithAudio) {
    start_window(0, true, false);
    EXPECT_TRUE(pc_host_running());
    pc_video_set_mode(VideoMode::mode13);
    pc_video_frame()[100] = 15;
    pc_machine_pump();
    const std::uint64_t before = pc_clock_now_us();
    pc_clock_wait_us(30'000);
    EXPECT_GE(pc_clock_now_us() - before, 30'000U);
    pc_host_stop();
    EXPECT_FALSE(pc_host_running());
    // A second run opens everything again.
    start_window(1, false);
    pc_machine_pump();
}

SDL_Surface* window_surface() { return SDL_GetWindowSurface(SDL_GetWindowFromID(1)); }

// The window's pixel at (x, y) as 0xRRGGBB, read back from the window surface of the dummy driver.
std::uint32_t window_pixel(int x, int y) {
    SDL_Surface* surface = window_surface();
    EXPECT_EQ(surface->format->BytesPerPixel, 4);
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint8 red = 0;
    Uint8 green = 0;
    Uint8 blue = 0;
    SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], surface->format, &red, &green, &blue);
    return std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
}

// Paints the whole window in one colour behind the host's back.
void paint_window(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    SDL_Surface* surface = window_surface();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, red, green, blue));
    SDL_UpdateWindowSurface(SDL_GetWindowFromID(1));
}

TEST_F(WindowHostTest, TheWindowShowsTheFrameThroughTheColourTableAndBlackInTextMode) {
    start_window(2, true);  // 640 x 480
    pc_video_set_mode(VideoMode::mode13);
    pc_dac_set_write_index(1);
    for (const std::uint8_t value : {0x3F, 0x20, 0x01}) {
        pc_dac_write(value);
    }
    const auto frame = pc_video_frame();
    frame[0] = 1;
    frame[VIDEO_FRAME_BYTES - 1] = 1;
    pc_clock_wait_us(50'000);
    EXPECT_EQ(window_pixel(0, 0), 0xFF8204U);
    EXPECT_EQ(window_pixel(1, 1), 0xFF8204U);  // one pixel of the frame covers 2 x 2.4 of the window
    EXPECT_EQ(window_pixel(2, 0), 0U);
    EXPECT_EQ(window_pixel(639, 479), 0xFF8204U);
    pc_video_set_mode(VideoMode::text3);
    pc_clock_wait_us(50'000);
    EXPECT_EQ(window_pixel(0, 0), 0U);
}

TEST_F(WindowHostTest, TheFrameIsPresentedOnlyWhenItOrTheColourTableChanged) {
    start_window(1, false);
    pc_video_set_mode(VideoMode::mode13);
    pc_clock_wait_us(50'000);
    // Paint over what the host presented; as long as nothing changes, the host leaves it there.
    paint_window(0, 0, 0xFF);
    pc_clock_wait_us(50'000);
    EXPECT_EQ(window_pixel(5, 5), 0x0000FFU);
    pc_dac_set_write_index(0);
    for (const std::uint8_t value : {0x3F, 0x00, 0x00}) {
        pc_dac_write(value);
    }
    pc_clock_wait_us(50'000);
    EXPECT_EQ(window_pixel(5, 5), 0xFF0000U);
    pc_video_frame()[5 * VIDEO_WIDTH + 5] = 1;
    pc_clock_wait_us(50'000);
    EXPECT_EQ(window_pixel(5, 5), 0x000000U);
    EXPECT_EQ(window_pixel(4, 5), 0xFF0000U);
}

// A change to a few pixels redraws the window pixels that show them, and no others.
TEST_F(WindowHostTest, AChangeRedrawsOnlyTheWindowPixelsThatShowIt) {
    start_window(3, true);  // 960 x 720: frame pixel (x, y) covers columns 3x .. 3x + 2, rows 3.6y ..
    pc_video_set_mode(VideoMode::mode13);
    pc_dac_set_write_index(1);
    for (const std::uint8_t value : {0x3F, 0x3F, 0x3F}) {
        pc_dac_write(value);
    }
    pc_clock_wait_us(50'000);
    paint_window(0, 0, 0xFF);
    const auto frame = pc_video_frame();
    frame[10 * VIDEO_WIDTH + 100] = 1;  // window columns 300..302, rows 36..39
    frame[11 * VIDEO_WIDTH + 101] = 1;  // window columns 303..305, rows 40..43
    pc_clock_wait_us(50'000);
    struct Case {
        int x, y;
        std::uint32_t shown;
    };
    const Case cases[] = {
        {300, 36, 0xFFFFFF}, {302, 39, 0xFFFFFF}, {305, 43, 0xFFFFFF},
        {303, 36, 0x000000}, {300, 40, 0x000000},  // inside the two rows' changes: the frame as it is
        {299, 38, 0x0000FF}, {306, 38, 0x0000FF}, {301, 35, 0x0000FF},
        {301, 44, 0x0000FF}, {0, 0, 0x0000FF},    {959, 719, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(window_pixel(c.x, c.y), c.shown);
    }
}

TEST_F(WindowHostTest, FullscreenLetterboxesTheFrameAtAWholeScale) {
    start_window(0, true, true, true);  // the dummy display: 1024 x 768, the frame 960 x 720 from (32, 24)
    pc_video_set_mode(VideoMode::mode13);
    pc_dac_set_write_index(0);
    for (int i = 0; i < 3; ++i) {
        pc_dac_write(0x3F);
    }
    pc_clock_wait_us(50'000);
    EXPECT_EQ(window_pixel(31, 23), 0U);
    EXPECT_EQ(window_pixel(32, 24), 0xFFFFFFU);
    EXPECT_EQ(window_pixel(991, 743), 0xFFFFFFU);
    EXPECT_EQ(window_pixel(992, 744), 0U);
}

TEST_F(WindowHostTest, WindowSizeFollowsScaleAndAspect) {
    struct Case {
        int scale;
        bool aspect;
        int width, height;
    };
    const Case cases[] = {
        {1, true, 320, 240},   {3, true, 960, 720}, {3, false, 960, 600},
        {5, true, 1600, 1200}, {0, true, 640, 480},  // the largest that fits the dummy display's 1024 x 768 with room
                                                     // for a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        start_window(c.scale, c.aspect);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(1), &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        pc_host_stop();
    }
}

TEST_F(WindowHostTest, ClosingTheWindowThrowsHostQuitOnce) {
    start_window(1, true);
    pc_machine_pump();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_THROW(pc_machine_pump(), HostQuit);
    SDL_PushEvent(&quit);
    pc_machine_pump();
    pc_clock_wait_us(1'000);
}

TEST_F(WindowHostTest, PointerPositionsBecomeDriverUnitsThroughScaleAndAspect) {
    struct Case {
        int scale;
        bool aspect;
        bool fullscreen;
        int window_x, window_y;
        std::uint16_t x, y;
    };
    const Case cases[] = {
        {2, false, false, 101, 51, 101, 25},   // 640 x 400: one driver unit per window pixel across
        {1, true, false, 160, 120, 320, 100},  // 320 x 240: two units per pixel across, rows 1.2 pixels high
        {1, true, false, 319, 239, 638, 199},
        {1, true, false, 0, 0, 0, 0},
        {3, true, false, 959, 719, 639, 199},
        // The dummy display is 1024 x 768: the frame at 3 times, 960 x 720, letterboxed from (32, 24).
        {1, true, true, 32 + 480, 24 + 360, 320, 100},
        {1, true, true, 31, 23, 0, 0},
        {1, true, true, 1023, 767, 639, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window_x << ", " << c.window_y);
        start_window(c.scale, c.aspect, true, c.fullscreen);
        pc_mouse_reset();
        push_motion(c.window_x, c.window_y);
        const MouseDriverState state = pc_mouse_state();
        EXPECT_EQ(state.x, c.x);
        EXPECT_EQ(state.y, c.y);
        pc_host_stop();
    }
}

TEST_F(WindowHostTest, ButtonsAreTheDriversMask) {
    start_window(1, false);
    struct Step {
        Uint32 type;
        Uint8 button;
        std::uint16_t held;
    };
    const Step steps[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1}, {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 4},   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 6},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 6},  // the PC mouse has three buttons
    };
    push_motion(10, 20);
    for (const Step& step : steps) {
        push_button(step.type, step.button, 10, 20);
        // Letting go of one of two held buttons reaches the driver once the packet time has passed.
        MouseDriverState state = pc_mouse_state();
        const std::uint64_t until = pc_clock_now_us() + 10 * MOUSE_PACKET_US;
        while (state.buttons != step.held && pc_clock_now_us() < until) {
            state = pc_mouse_state();
        }
        EXPECT_EQ(state.buttons, step.held);
        EXPECT_EQ(state.x, 20);
        EXPECT_EQ(state.y, 20);
    }
}

TEST_F(WindowHostTest, KeysReachTheTypeAheadBufferButAltEnterIsTheHosts) {
    start_window(1, true);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE);
    push_key(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
    ASSERT_TRUE(pc_kbd_key_waiting());
    EXPECT_EQ(pc_kbd_take(), 0x4B00);
    EXPECT_EQ(pc_kbd_take(), 0x1C0D);
    // Nothing came between them or after them: the next key is the next one typed.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    EXPECT_EQ(pc_kbd_take(), 0x1E61);
}

// The play loop polls the mouse, then the keyboard: a key that the mouse poll's pass took in is read by the
// keyboard poll at once, not after the sleep of an idle poll (seconds without a host event).
TEST_F(WindowHostTest, AKeyTakenInByAnotherPollIsReadWithoutASleepFirst) {
    start_window(1, true);
    pc_clock_wait_us(20'000);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    pc_mouse_state();
    const std::uint64_t before = pc_clock_now_us();
    EXPECT_TRUE(pc_kbd_key_waiting());
    EXPECT_LT(pc_clock_now_us() - before, 1'000'000U);
}

std::vector<std::uint8_t> g_raw_bytes;

void raw_keyboard_handler() {
    g_raw_bytes.push_back(pc_kbd_read_data());
    pc_kbd_acknowledge();
}

TEST_F(WindowHostTest, KeysHeldWhenTheWindowLosesFocusAreReleased) {
    start_window(1, true);
    const KeyboardInterruptHandler bios = pc_kbd_get_vector();
    pc_kbd_set_vector(raw_keyboard_handler);
    g_raw_bytes.clear();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    pc_machine_pump();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    pc_machine_pump();
    push_key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);  // a late release is not a second one
    pc_machine_pump();
    pc_kbd_set_vector(bios);
    EXPECT_EQ(g_raw_bytes, (std::vector<std::uint8_t>{0x1E, 0x9E}));
}

TEST_F(WindowHostTest, AScriptEndsTheRunInTheWindowToo) {
    HostOptions options;
    options.mute = true;
    options.script = write_script("wait 20\nkey Esc\nwait 10\n");
    pc_host_start(options);
    EXPECT_THROW(
        for (;;) {
            if (pc_kbd_key_waiting()) {
                EXPECT_EQ(pc_kbd_take(), 0x011B);
            }
        },
        HostQuit);
    EXPECT_GE(pc_clock_now_us(), 30'000U);
}

}  // namespace
