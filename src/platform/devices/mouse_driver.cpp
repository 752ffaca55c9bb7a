// The mouse driver device: position, buttons and ranges in driver units, and the queue of host events that
// reaches the registered handler one event at a time, on the main line, never re-entrantly.
#include <algorithm>
#include <array>
#include <optional>

#include "platform/devices/clock.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/machine.h"
#include "platform/devices/mouse_driver.h"

namespace {

constexpr std::uint16_t X_MAX_AFTER_RESET = 639;
constexpr std::uint16_t Y_MAX_AFTER_RESET = 199;
constexpr std::uint16_t RATIO_X_AFTER_RESET = 8;  // mickeys per 8 driver units
constexpr std::uint16_t RATIO_Y_AFTER_RESET = 16;
constexpr std::uint16_t SPEED_AFTER_RESET = 50;  // 50 is the speed of the mickey ratio itself
constexpr std::uint16_t BUTTON_MASK = 0x07;
constexpr std::size_t QUEUE_SLOTS = 256;
// How long a change of the buttons holds back the next change, once the main line runs again, when nobody asks
// for the state (see pc_mouse_machine_entered).
constexpr std::uint64_t BUTTONS_HOLD_US = 50'000;
// A main line that queried the state this recently is a loop that reads the buttons: it gets every change in
// a query, however long it takes to come back.
constexpr std::uint64_t READER_WINDOW_US = 250'000;
constexpr std::uint64_t READER_NAP_US = 1'000;

struct HostEvent {
    std::uint16_t buttons;
    std::uint16_t x;
    std::uint16_t y;
};

struct MouseDevice {
    bool present = true;
    std::uint16_t buttons = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t x_min = 0, x_max = X_MAX_AFTER_RESET;
    std::uint16_t y_min = 0, y_max = Y_MAX_AFTER_RESET;
    std::uint16_t ratio_x = RATIO_X_AFTER_RESET, ratio_y = RATIO_Y_AFTER_RESET;
    std::uint16_t speed_x = SPEED_AFTER_RESET, speed_y = SPEED_AFTER_RESET;
    // Relative motion keeps its remainders so slow host motion still moves the pointer: units of
    // 1 / (ratio * speed) driver units.
    long remainder_x = 0, remainder_y = 0;
    MouseEventHandler handler = nullptr;
    std::uint16_t event_mask = 0;
    std::array<HostEvent, QUEUE_SLOTS> queue{};
    std::size_t queue_first = 0;
    std::size_t queue_count = 0;
    bool delivering = false;
    // After a change of the buttons: the next change waits until the main line has read the state, or has had
    // BUTTONS_HOLD_US to see it since it first came back to the machine with the change delivered
    // (looked_from_us). After a release only the next press waits: buttons let go together stay together.
    bool holding = false;
    bool holding_releases = false;
    bool change_read = false;
    std::optional<std::uint64_t> looked_from_us;
    std::optional<std::uint64_t> last_read_us;  // the main line's last state query
    bool unread = false;                        // an event changed the state since the main line last queried it
    MouseWarp warp{};
};

constinit MouseDevice mouse{};

std::uint16_t clamp_x(long x) { return static_cast<std::uint16_t>(std::clamp<long>(x, mouse.x_min, mouse.x_max)); }
std::uint16_t clamp_y(long y) { return static_cast<std::uint16_t>(std::clamp<long>(y, mouse.y_min, mouse.y_max)); }

void clamp_position() {
    mouse.x = clamp_x(mouse.x);
    mouse.y = clamp_y(mouse.y);
}

// The event bits a change from the current state to `event` makes (function 0Ch's mask bits).
std::uint16_t event_bits(const HostEvent& event, std::uint16_t x, std::uint16_t y) {
    std::uint16_t bits = 0;
    if (x != mouse.x || y != mouse.y) {
        bits |= MOUSE_EVENT_MOTION;
    }
    const std::uint16_t pressed = event.buttons & ~mouse.buttons;
    const std::uint16_t released = mouse.buttons & ~event.buttons;
    constexpr std::array<std::array<std::uint16_t, 2>, 3> BUTTON_BITS = {{
        {MOUSE_EVENT_LEFT_DOWN, MOUSE_EVENT_LEFT_UP},
        {MOUSE_EVENT_RIGHT_DOWN, MOUSE_EVENT_RIGHT_UP},
        {MOUSE_EVENT_MIDDLE_DOWN, MOUSE_EVENT_MIDDLE_UP},
    }};
    for (std::size_t button = 0; button < BUTTON_BITS.size(); ++button) {
        if ((pressed >> button & 1) != 0) {
            bits |= BUTTON_BITS[button][0];
        }
        if ((released >> button & 1) != 0) {
            bits |= BUTTON_BITS[button][1];
        }
    }
    return bits;
}

// Clears the delivering flag however the handler leaves (a hook may see the host quit and throw).
class Delivering {
public:
    Delivering() { mouse.delivering = true; }
    ~Delivering() { mouse.delivering = false; }
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;
};

bool main_line_reads(std::uint64_t now) { return mouse.last_read_us && now < *mouse.last_read_us + READER_WINDOW_US; }

void reset_ranges_and_speeds() {
    mouse.x_min = 0;
    mouse.x_max = X_MAX_AFTER_RESET;
    mouse.y_min = 0;
    mouse.y_max = Y_MAX_AFTER_RESET;
    mouse.ratio_x = RATIO_X_AFTER_RESET;
    mouse.ratio_y = RATIO_Y_AFTER_RESET;
    mouse.speed_x = SPEED_AFTER_RESET;
    mouse.speed_y = SPEED_AFTER_RESET;
    mouse.remainder_x = 0;
    mouse.remainder_y = 0;
}

// Driver units for `mickeys` of relative motion: 8 units per `ratio` mickeys, times speed / 50.
int scale_motion(int mickeys, std::uint16_t ratio, std::uint16_t speed, long& remainder) {
    const long denominator = static_cast<long>(ratio) * SPEED_AFTER_RESET;
    remainder += static_cast<long>(mickeys) * 8 * speed;
    const long units = remainder / denominator;
    remainder -= units * denominator;
    return static_cast<int>(units);
}

// What the devices' own machine (no host) runs at every pass.
void deliver_on_own_machine(bool entering) {
    if (entering) {
        pc_mouse_machine_entered();
    }
    pc_mouse_deliver_events();
}

}  // namespace

bool pc_mouse_reset() {
    mouse.handler = nullptr;
    mouse.event_mask = 0;
    reset_ranges_and_speeds();
    clamp_position();
    return mouse.present;
}

MouseDriverState pc_mouse_state() {
    // What this query reports changed already: no reason to sleep before reporting it.
    pc_machine_pump_expecting(mouse.unread ? 0 : MACHINE_NEVER);
    // A hook asking from inside the handler is not the main line looking.
    if (!mouse.delivering) {
        mouse.change_read = true;
        mouse.unread = false;
        mouse.last_read_us = pc_clock_now_us();
    }
    return {mouse.present ? mouse.buttons : std::uint16_t{0}, mouse.x, mouse.y};
}

void pc_mouse_set_position(std::uint16_t x, std::uint16_t y) {
    mouse.x = clamp_x(x);
    mouse.y = clamp_y(y);
    // Host events still queued happened before the move; their buttons count, their positions are superseded.
    for (std::size_t i = 0; i < mouse.queue_count; ++i) {
        HostEvent& event = mouse.queue[(mouse.queue_first + i) % QUEUE_SLOTS];
        event.x = mouse.x;
        event.y = mouse.y;
    }
    mouse.warp = {true, mouse.x, mouse.y};
}

void pc_mouse_set_x_range(std::uint16_t min, std::uint16_t max) {
    mouse.x_min = std::min(min, max);
    mouse.x_max = std::max(min, max);
    clamp_position();
}

void pc_mouse_set_y_range(std::uint16_t min, std::uint16_t max) {
    mouse.y_min = std::min(min, max);
    mouse.y_max = std::max(min, max);
    clamp_position();
}

void pc_mouse_set_handler(std::uint16_t event_mask, MouseEventHandler handler) {
    mouse.event_mask = event_mask;
    mouse.handler = handler;
}

void pc_mouse_set_ratio(std::uint16_t horizontal, std::uint16_t vertical) {
    mouse.ratio_x = std::max<std::uint16_t>(horizontal, 1);
    mouse.ratio_y = std::max<std::uint16_t>(vertical, 1);
}

// The double-speed threshold is not modelled: host motion arrives with the host's own pointer acceleration.
void pc_mouse_set_sensitivity(std::uint16_t horizontal, std::uint16_t vertical, std::uint16_t) {
    mouse.speed_x = horizontal;
    mouse.speed_y = vertical;
}

void pc_mouse_host_event(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    if (!mouse.present) {
        return;
    }
    const HostEvent event{static_cast<std::uint16_t>(buttons & BUTTON_MASK), x, y};
    if (mouse.queue_count == QUEUE_SLOTS) {
        // A main line that has not polled for this long gets the latest state instead of every step.
        mouse.queue[(mouse.queue_first + QUEUE_SLOTS - 1) % QUEUE_SLOTS] = event;
        return;
    }
    mouse.queue[(mouse.queue_first + mouse.queue_count) % QUEUE_SLOTS] = event;
    ++mouse.queue_count;
    pc_machine_plant_delivery(deliver_on_own_machine);
}

void pc_mouse_host_motion(int dx, int dy) {
    if (!mouse.present) {
        return;
    }
    // Relative motion moves from where the last queued event leaves the pointer.
    const HostEvent last = mouse.queue_count == 0
                               ? HostEvent{mouse.buttons, mouse.x, mouse.y}
                               : mouse.queue[(mouse.queue_first + mouse.queue_count - 1) % QUEUE_SLOTS];
    const long x = last.x + scale_motion(dx, mouse.ratio_x, mouse.speed_x, mouse.remainder_x);
    const long y = last.y + scale_motion(dy, mouse.ratio_y, mouse.speed_y, mouse.remainder_y);
    pc_mouse_host_event(last.buttons, clamp_x(x), clamp_y(y));
}

void pc_mouse_host_set_present(bool present) {
    mouse.present = present;
    if (!present) {
        mouse.buttons = 0;
        mouse.queue_count = 0;
        mouse.holding = false;
    }
}

void pc_mouse_machine_entered() {
    if (mouse.delivering || !mouse.holding) {
        return;
    }
    // A tap on a touchpad brings press and release together. The game polls the held buttons once a pass and
    // reads latches that a release clears, so a press (and the release after it, before the next press) stays
    // the driver's state until the main line has queried it or, for loops that watch only the latches, until
    // the main line has had as long as a quick click lasts to see it. Only here, between two calls of the main
    // line, may the hold end: inside one call (a wait, a pump that sleeps) the main line sees nothing.
    const std::uint64_t now = pc_clock_now_us();
    if (!mouse.looked_from_us) {
        mouse.looked_from_us = now;
    }
    if (mouse.change_read || (!main_line_reads(now) && now >= *mouse.looked_from_us + BUTTONS_HOLD_US)) {
        mouse.holding = false;
    }
}

std::uint64_t pc_mouse_hold_due_us() {
    if (!mouse.holding || mouse.change_read) {
        return MACHINE_NEVER;
    }
    // A loop that reads the buttons is about to: a pump in between naps a moment at most, enough for a browser
    // page's clock to move on.
    const std::uint64_t now = pc_clock_now_us();
    if (main_line_reads(now) || !mouse.looked_from_us) {
        return now + READER_NAP_US;
    }
    return *mouse.looked_from_us + BUTTONS_HOLD_US;
}

bool pc_mouse_deliver_events() {
    // A hook that waits pumps the host again; the events that arrive meanwhile stay queued, and this loop,
    // one level up, delivers them after the handler returns.
    if (mouse.delivering) {
        return false;
    }
    bool delivered = false;
    while (mouse.queue_count > 0) {
        const HostEvent event = mouse.queue[mouse.queue_first];
        const std::uint16_t previous_buttons = mouse.buttons;
        // Motion goes on behind a held change; the next change of the buttons waits.
        const bool presses = (event.buttons & ~previous_buttons) != 0;
        if (mouse.holding && (presses || (mouse.holding_releases && event.buttons != previous_buttons))) {
            break;
        }
        mouse.queue_first = (mouse.queue_first + 1) % QUEUE_SLOTS;
        --mouse.queue_count;
        const std::uint16_t x = clamp_x(event.x);
        const std::uint16_t y = clamp_y(event.y);
        const std::uint16_t bits = event_bits(event, x, y);
        mouse.buttons = event.buttons;
        mouse.x = x;
        mouse.y = y;
        if (bits != 0) {
            delivered = true;
            mouse.unread = true;
        }
        if ((bits & mouse.event_mask) != 0 && mouse.handler != nullptr) {
            const Delivering guard;
            mouse.handler(mouse.buttons, mouse.x, mouse.y);
        }
        if (event.buttons != previous_buttons) {
            mouse.holding = true;
            mouse.holding_releases = presses;
            mouse.change_read = false;
            mouse.looked_from_us.reset();
        }
    }
    return delivered;
}

MouseWarp pc_mouse_take_warp() {
    const MouseWarp warp = mouse.warp;
    mouse.warp.pending = false;
    return warp;
}

void pc_mouse_device_reset() { mouse = MouseDevice{}; }
