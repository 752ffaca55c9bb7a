/*
 * Checks that the headless host runs on virtual time alone: pc_machine_pump costs 1 ms, a wait
 * costs what it asks for, and scripted input turns up at the moment its script gives. Most tests
 * start the host from a short script, poll or wait, then compare the clock with the keys or mouse
 * events that came. The script's end surfaces as HostQuit, thrown out of the poll or wait that
 * passes it. Mouse handlers are plain functions, so they report through the global g_events, which
 * a test clears before use. The last test plays one script twice and compares the dumps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "host_fixture.h"
#include "platform/devices/clock.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host.h"

namespace {

class Headless : public HostTest {};

TEST_F(Headless, WaitsAndPollsAdvanceVirtualTimeFromMidnight) {
    start_headless("wait 100000\n");
    EXPECT_EQ(pc_clock_now_us(), 0U);
    EXPECT_EQ(pc_clock_seconds_of_day(), 0U);
    pc_machine_pump();
    EXPECT_EQ(pc_clock_now_us(), 1'000U);
    pc_clock_wait_us(66'000);
    EXPECT_EQ(pc_clock_now_us(), 67'000U);
    pc_clock_wait_us(0);
    EXPECT_EQ(pc_clock_now_us(), 67'000U);
    pc_machine_wait_until(10'000);  // a deadline in the past returns at once
    EXPECT_EQ(pc_clock_now_us(), 67'000U);
    pc_clock_wait_us(2'500'000);
    EXPECT_EQ(pc_clock_seconds_of_day(), 2U);
}

TEST_F(Headless, WithoutAScriptTheFirstPollEndsTheRun) {
    // start_headless always writes a script, so the options are filled in by hand here to leave it
    // out.
    HostOptions options;
    options.headless = true;
    options.mute = true;
    pc_host_start(options);
    EXPECT_TRUE(pc_host_running());
    EXPECT_THROW(pc_machine_pump(), HostQuit);
    // Thrown once: the program's shut-down may poll and wait as it likes.
    pc_machine_pump();
    pc_clock_wait_us(5'000);
    // The poll that threw counts too: 1 ms for it, 1 ms for the second poll and 5 ms for the wait.
    EXPECT_EQ(pc_clock_now_us(), 7'000U);
}

TEST_F(Headless, ThePollAfterTheScriptsEndThrowsHostQuit) {
    start_headless("wait 10\n");
    for (int poll = 1; poll <= 10; ++poll) {
        pc_machine_pump();  // the tenth reaches the end
    }
    EXPECT_THROW(pc_machine_pump(), HostQuit);
    EXPECT_EQ(pc_clock_now_us(), 11'000U);
    pc_machine_pump();
}

TEST_F(Headless, AWaitPastTheScriptsEndStopsThere) {
    start_headless("wait 30\n");
    EXPECT_THROW(pc_clock_wait_us(1'000'000), HostQuit);
    // The clock stands at the script's end, 30 ms, and not at the 1 s that the wait asked for.
    EXPECT_EQ(pc_clock_now_us(), 30'000U);
}

TEST_F(Headless, KeysArriveWhenMachineTimeReachesThem) {
    start_headless("wait 5\nkey Esc\nkey A\nwait 100\n");
    // The empty loop ends because asking for a key is itself a poll that moves the clock on.
    while (!pc_kbd_key_waiting()) {}
    EXPECT_EQ(pc_clock_now_us(), 5'000U);
    // A key code holds the scan code in its high byte and the character in its low byte: 0x01 and
    // 0x1B for Esc.
    EXPECT_EQ(pc_kbd_take(), 0x011B);
    EXPECT_EQ(pc_kbd_take(), 0x1E41);
}

std::vector<std::tuple<std::uint64_t, std::uint16_t, std::uint16_t, std::uint16_t>> g_events;

void record_event(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    g_events.emplace_back(pc_clock_now_us(), buttons, x, y);
}

TEST_F(Headless, PointerCommandsBecomeMouseEventsInDriverUnits) {
    start_headless("wait 20\nmove 100 50\nwait 10\nclick 319 199 right\nwait 10\ndown left\nwait 10\nup left\n"
                   "wait 100\n");
    pc_mouse_reset();
    pc_mouse_set_handler(0x7F, record_event);
    g_events.clear();
    // The program polls the driver as the game's loops do.
    while (pc_clock_now_us() < 120'000) {
        pc_mouse_state();
    }
    // A press that comes with a move of the pointer follows it once the program has queried the move.
    using Event = std::tuple<std::uint64_t, std::uint16_t, std::uint16_t, std::uint16_t>;
    // The driver counts 640 units across, so x doubles (100 gives 200, 319 gives 638) while y
    // stays. The click moves at 30 ms, and its release comes 50 ms later, at 80 ms.
    const std::vector<Event> expected = {
        {20'000, 0, 200, 50},  {30'000, 0, 638, 199}, {32'000, 2, 638, 199},
        {80'000, 0, 638, 199}, {90'000, 1, 638, 199}, {100'000, 0, 638, 199},
    };
    EXPECT_EQ(g_events, expected);
    pc_mouse_set_handler(0, nullptr);
}

TEST_F(Headless, ButtonsPressWhereTheProgramPutThePointer) {
    start_headless("wait 10\ndown left\nwait 10\n");
    // An odd x cannot come from a script's move, which doubles its pixel, so 321 shows that the
    // press kept the program's own position.
    pc_mouse_set_position(321, 77);
    pc_clock_wait_us(10'000);
    const MouseDriverState state = pc_mouse_state();
    EXPECT_EQ(state.buttons, 1);
    EXPECT_EQ(state.x, 321);
    EXPECT_EQ(state.y, 77);
}

void waiting_handler(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    record_event(buttons, x, y);
    pc_clock_wait_us(20'000);
}

TEST_F(Headless, AHandlerThatWaitsLetsTimeAndKeysGoOnButNotMouseEvents) {
    start_headless("wait 10\nmove 1 1\nwait 5\nkey a\nmove 2 2\nwait 100\n");
    pc_mouse_reset();
    pc_mouse_set_handler(MOUSE_EVENT_MOTION, waiting_handler);
    g_events.clear();
    pc_clock_wait_us(10'000);
    using Event = std::tuple<std::uint64_t, std::uint16_t, std::uint16_t, std::uint16_t>;
    // The second move came while the first event's handler waited: it follows when that handler is done.
    EXPECT_EQ(g_events, (std::vector<Event>{{10'000, 0, 2, 1}, {30'000, 0, 4, 2}}));
    // The 10 ms wait lasts 50 ms, as both handler calls run inside it: 10 + 20 + 20.
    EXPECT_EQ(pc_clock_now_us(), 50'000U);
    EXPECT_TRUE(pc_kbd_key_waiting());
    pc_mouse_set_handler(0, nullptr);
}

// A small program: it paints where the pointer is, in a colour taken from the clock, and dumps at the end.
std::vector<char> run_painter(const std::filesystem::path& script) {
    HostOptions options;
    options.headless = true;
    options.script = script;
    pc_host_start(options);
    pc_video_set_mode(VideoMode::mode13);
    try {
        // Only HostQuit leaves this loop, so the script must come to an end.
        for (;;) {
            const MouseDriverState state = pc_mouse_state();
            const auto colour = static_cast<std::uint8_t>(pc_clock_now_us() / 1000 + state.buttons * 64);
            // Halving x turns driver units back into pixels: x 200, y 50 is offset 50 * 320 + 100
            // = 16'100.
            pc_video_frame()[state.y * VIDEO_WIDTH + state.x / 2] = colour;
            pc_dac_set_write_index(colour);
            pc_dac_write(static_cast<std::uint8_t>(pc_clock_seconds_of_day()));
            pc_dac_write(colour);
            pc_dac_write(static_cast<std::uint8_t>(state.x));
            if (pc_kbd_key_waiting()) {
                // The key code serves as a wait in microseconds, so a key that came at another
                // time would shift all later drawing.
                pc_clock_wait_us(pc_kbd_take());
            }
        }
    } catch (const HostQuit&) {}
    pc_host_stop();
    // Within one test and process test_file gives the same path for the same suffix, so this is
    // the file the script dumps to.
    std::ifstream in(test_file(".dump"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessDeterminism : public HostTest {};

TEST_F(HeadlessDeterminism, TheSameScriptGivesTheSameDump) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "move " + std::to_string(i * 7) + " " + std::to_string(i * 5) + "\nwait " + std::to_string(i) + "\n";
        text += i % 3 == 0 ? "click 30 40\n" : "key Space\n";
    }
    // The rounds take 780 ms of waits and 14 clicks of 50 ms, 1'480 ms in all. With 1'500 more the
    // dump falls at 2'980 ms, after the seconds written to the DAC have changed twice.
    text += "wait 1500\ndump " + test_file(".dump").string() + "\nwait 10\n";
    const auto script = write_script(text);
    const std::vector<char> first = run_painter(script);
    const std::vector<char> second = run_painter(script);
    // 64'000 bytes of frame, then 256 DAC entries of 3 bytes.
    ASSERT_EQ(first.size(), 64'768U);
    EXPECT_EQ(first, second);
    // The program drew: the run left marks on the frame.
    EXPECT_GT(std::count_if(first.begin(), first.begin() + 64'000, [](char c) { return c != 0; }), 30);
}

}  // namespace
