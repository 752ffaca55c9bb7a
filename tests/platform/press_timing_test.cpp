// Every press that a host saw reaches the main line as a press, however the host's events are batched and
// whenever the main line polls, waits or sleeps: in a host that sleeps when idle (a stand-in for the window host
// on a clock of its own) and in the headless host driven by a script. And a key that a pointer move's hook plants
// is read before the press that follows plants another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "platform/devices/clock.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/mouse_driver.h"
#include "platform/hosts/host_common.h"

namespace {

constexpr std::uint64_t MS = 1'000;
constexpr std::uint64_t HOST_SLICE_US = 50 * MS;  // the longest the window host sleeps at a time

// Button states (driver mask) that reach the host together at one moment, with the pointer at x.
struct Batch {
    std::uint64_t at_us;
    std::vector<std::uint16_t> buttons;
    std::uint16_t x = 0;
};

// How the main line looks at the mouse.
enum class Loop {
    play,            // reads the buttons once a pass, then polls the keys
    play_with_wait,  // the same with a 30 ms wait between the two, as a pass that sounds a tone does
    latches,         // polls the keys and watches the left latch only, as the title screen does
    hook_waits,      // watches the latch while the handler waits 200 ms on every press, as a dialog hook does
};

// A host on a clock of its own that sleeps when idle; a host event ends its sleep, as the window host's does.
std::vector<Batch> g_batches;
std::uint64_t g_poll_cost_us = 0;

class SleepingHost final : public HostBackend {
public:
    std::uint64_t now_us() const override { return now_us_; }
    // Wall time that the main line spends between two polls.
    void poll_step() override { now_us_ += g_poll_cost_us; }
    bool take_events() override {
        bool any = false;
        while (next_ < g_batches.size() && g_batches[next_].at_us <= now_us_) {
            for (const std::uint16_t buttons : g_batches[next_].buttons) {
                // x 0 is where the driver's pointer starts: the pointer rests there, and no arrival of it holds
                // the first press back.
                pc_mouse_host_event(buttons, g_batches[next_].x, 0);
            }
            ++next_;
            any = true;
        }
        return any;
    }
    bool sleeps_when_idle() const override { return true; }
    void sleep_until(std::uint64_t due_us) override {
        std::uint64_t wake = std::min(due_us, now_us_ + HOST_SLICE_US);
        if (next_ < g_batches.size()) {
            wake = std::min(wake, g_batches[next_].at_us);
        }
        now_us_ = std::max(now_us_, wake);
    }

private:
    std::uint64_t now_us_ = 0;
    std::size_t next_ = 0;
};

std::unique_ptr<HostBackend> make_sleeping_host(const HostOptions& /*options*/) {
    return std::make_unique<SleepingHost>();
}

// What the main line saw: a time for every press it noticed, by the button read or by the left latch.
std::vector<std::uint64_t> g_seen;
bool g_latch = false;
bool g_hook_waits = false;

void latch_handler(std::uint16_t buttons, std::uint16_t /*x*/, std::uint16_t /*y*/) {
    g_latch = buttons == 1 || (g_latch && (buttons == 2 || buttons == 3));
    if (buttons == 1 && g_hook_waits) {
        pc_clock_wait_us(200 * MS);
    }
}

void run(Loop loop, std::uint64_t until_us) {
    g_seen.clear();
    g_latch = false;
    g_hook_waits = loop == Loop::hook_waits;
    pc_mouse_set_handler(0x1F, latch_handler);
    bool was_down = false;
    const auto note = [&](bool down) {
        if (down && !was_down) {
            g_seen.push_back(pc_clock_now_us());
        }
        was_down = down;
    };
    try {
        while (pc_clock_now_us() < until_us) {
            if (loop == Loop::play || loop == Loop::play_with_wait) {
                note(pc_mouse_state().buttons == 1);
                if (loop == Loop::play_with_wait) {
                    pc_clock_wait_us(30 * MS);
                }
                pc_kbd_key_waiting();
            } else {
                pc_kbd_key_waiting();
                note(g_latch);
            }
        }
    } catch (const HostQuit&) {
        // The script's end.
    }
}

struct Case {
    const char* what;
    Loop loop;
    std::uint64_t poll_cost_us;
    std::vector<Batch> batches;
    std::size_t presses;
    std::uint64_t max_delay_us;  // from the host's press to the main line noticing it
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"tap, one batch", Loop::play, 0, {{10 * MS, {1, 0}}}, 1, 0},
        {"tap, one batch, busy main line", Loop::play, 3 * MS, {{10 * MS, {1, 0}}}, 1, 6 * MS},
        {"press and release 1 ms apart", Loop::play, 0, {{10 * MS, {1}}, {11 * MS, {0}}}, 1, 0},
        {"press during a sleep, held", Loop::play, 0, {{77 * MS, {1}}, {300 * MS, {0}}}, 1, 0},
        {"two taps in one batch", Loop::play, 0, {{10 * MS, {1, 0, 1, 0}}}, 2, 60 * MS},
        {"taps 40 ms apart", Loop::play, 1 * MS, {{10 * MS, {1, 0}}, {50 * MS, {1, 0}}, {90 * MS, {1, 0}}}, 3, 3 * MS},
        {"tap while the main line waits", Loop::play_with_wait, 0, {{15 * MS, {1, 0}}, {100 * MS, {1, 0}}}, 2, 31 * MS},
        {"tap, latch loop", Loop::latches, 0, {{10 * MS, {1, 0}}}, 1, 0},
        // A loop that only watches the latches sees each press and each release for 50 ms.
        {"two taps in one batch, latch loop", Loop::latches, 2 * MS, {{10 * MS, {1, 0, 1, 0}}}, 2, 120 * MS},
        {"taps while a hook waits", Loop::hook_waits, 0, {{10 * MS, {1, 0}}, {60 * MS, {1, 0}}}, 2, 520 * MS},
        {"a held press is one press", Loop::play, 1 * MS, {{10 * MS, {1}}, {130 * MS, {0}}}, 1, 2 * MS},
    };
    return table;
}

class PressTiming : public HostTest {};

TEST_F(PressTiming, EveryPressReachesTheMainLineInASleepingHost) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        g_batches = c.batches;
        g_poll_cost_us = c.poll_cost_us;
        host_start(HostOptions{}, make_sleeping_host);
        run(c.loop, c.batches.back().at_us + 400 * MS);
        pc_host_stop();
        ASSERT_EQ(g_seen.size(), c.presses) << ::testing::PrintToString(g_seen);
        // Each press is noticed after the batch that brought it and not later than the case allows.
        std::size_t press = 0;
        for (const Batch& batch : c.batches) {
            for (const std::uint16_t buttons : batch.buttons) {
                if (buttons == 1 && press < g_seen.size()) {
                    EXPECT_GE(g_seen[press], batch.at_us);
                    EXPECT_LE(g_seen[press], batch.at_us + c.max_delay_us) << "press " << press;
                    ++press;
                }
            }
        }
    }
}

// A dialog that reads keys only, with hooks that make the pointer keys, as the quit dialog's do: the move onto
// the choice plants Left, a press on it Enter and then waits in the handler. A key read takes the last key
// waiting, and the dialog asks where the pointer is after each key, to draw the cursor.
constexpr std::uint16_t CHOICE_X = 200;
constexpr KeyCode KEY_CODE_LEFT = 0x4B00;
constexpr KeyCode KEY_CODE_ENTER = 0x1C0D;
std::uint16_t g_handler_x = 0;

void dialog_handler(std::uint16_t buttons, std::uint16_t x, std::uint16_t /*y*/) {
    if (x != std::exchange(g_handler_x, x) && x == CHOICE_X) {
        pc_kbd_replace(KEY_CODE_LEFT);
    }
    if (buttons == 1 && x == CHOICE_X) {
        pc_kbd_replace(KEY_CODE_ENTER);
        pc_clock_wait_us(200 * MS);
    }
}

std::vector<KeyCode> dialog_keys(std::uint64_t until_us) {
    g_handler_x = 0;
    pc_mouse_set_handler(0x1F, dialog_handler);
    std::vector<KeyCode> keys;
    pc_mouse_state();
    while (pc_clock_now_us() < until_us && (keys.empty() || keys.back() != KEY_CODE_ENTER)) {
        KeyCode key = pc_kbd_take();
        while (pc_kbd_key_waiting()) {
            key = pc_kbd_take();
        }
        keys.push_back(key);
        pc_mouse_state();
    }
    return keys;
}

// The click that opened the dialog is let go while it is open; then, whenever it comes, the pointer arrives on
// the choice and presses it a moment later. The move's key is read before the press plants the next, also
// when the move comes as the wait for the main line to see the release is about to end.
TEST_F(PressTiming, APointerMovesKeyIsReadBeforeThePressThatFollowsPlantsAnother) {
    for (std::uint64_t move_us = 100 * MS; move_us <= 500 * MS; move_us += MS) {
        SCOPED_TRACE("the move at " + std::to_string(move_us / MS) + " ms");
        g_batches = {{0, {1}},
                     {MS, {0}},
                     {move_us, {0}, CHOICE_X},
                     {move_us + 2 * MS, {1}, CHOICE_X},
                     {move_us + 3 * MS, {0}, CHOICE_X}};
        g_poll_cost_us = 0;
        host_start(HostOptions{}, make_sleeping_host);
        const std::vector<KeyCode> keys = dialog_keys(move_us + 1000 * MS);
        pc_host_stop();
        ASSERT_EQ(keys, (std::vector<KeyCode>{KEY_CODE_LEFT, KEY_CODE_ENTER}));
    }
}

// The same batches as a script for the headless host: the commands of one batch run at the same moment.
std::string as_script(const std::vector<Batch>& batches) {
    std::string script = "move 100 100\n";
    std::uint64_t at = 0;
    std::uint16_t held = 0;
    for (const Batch& batch : batches) {
        script += "wait " + std::to_string((batch.at_us - at) / MS) + "\n";
        at = batch.at_us;
        for (const std::uint16_t buttons : batch.buttons) {
            script += (buttons & ~held) != 0 ? "down left\n" : "up left\n";
            held = buttons;
        }
    }
    return script + "wait 1000\n";
}

TEST_F(PressTiming, EveryPressReachesTheMainLineInTheHeadlessHost) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        start_headless(as_script(c.batches));
        run(c.loop, MACHINE_NEVER);
        pc_host_stop();
        EXPECT_EQ(g_seen.size(), c.presses) << ::testing::PrintToString(g_seen);
    }
}

}  // namespace
