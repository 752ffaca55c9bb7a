// The mouse driver device: position, buttons and ranges in driver units, and the queue of host events that
// reaches the registered handler as packets, one at a time, on the main line, never re-entrantly.
//
// A mouse of the game's time reports its whole state in packets, at most one every few tens of milliseconds,
// and the game's main line runs between two of them. Host events come faster and in bursts, so the driver
// hands them on as such a mouse would:
// - motion with no button held goes at once, so the cursor follows the pointer;
// - a change of the buttons, and motion with a button held (a drag step), waits until the main line has seen
//   the packet before it (see Gate), so the pressed cell is marked, and every step of a drag;
// - changes of the buttons in one direction within one packet time are one change, so both buttons pressed
//   or let go together act together; letting go of one of two held buttons waits that long for the other;
// - a change never rides on a jump of the pointer: the move goes first, and the change, whether it came with
//   the move or a moment after it, waits for the main line to see the move, so a hook that plants a key for the
//   move has it read before the press plants another.
#include <algorithm>
#include <array>
#include <optional>

#include "platform/devices/clock.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/machine.h"
#include "platform/devices/mouse_driver.h"

namespace {

constexpr std::uint16_t BUTTON_MASK = 0x07;
constexpr std::size_t QUEUE_SLOTS = 256;
// How long a change of the buttons stays the state for a main line that never asks for it (it watches the
// latches), counted from its first call after the change: as long as a quick click lasts.
constexpr std::uint64_t BUTTONS_SEEN_US = 50'000;
// A main line that queried the state this recently is a loop that reads the buttons: a change waits for its
// query however long it takes to come back, and a pump in between naps a moment at most, enough for a browser
// page's clock to move on.
constexpr std::uint64_t READER_WINDOW_US = 250'000;
constexpr std::uint64_t READER_NAP_US = 1'000;

struct HostEvent {
    std::uint16_t buttons;
    std::uint16_t x;
    std::uint16_t y;
    std::uint64_t at_us;  // machine time when the host fed it
};

// A queue of fixed capacity in one array, in arrival order.
template <typename T, std::size_t N>
class Ring {
public:
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == N; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return slots_[(first_ + i) % N]; }
    const T& operator[](std::size_t i) const { return slots_[(first_ + i) % N]; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }
    // Precondition: not full.
    void push_back(const T& item) {
        slots_[(first_ + count_) % N] = item;
        ++count_;
    }
    void pop_front(std::size_t count = 1) {
        first_ = (first_ + count) % N;
        count_ -= count;
    }
    void clear() { count_ = 0; }

private:
    std::array<T, N> slots_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// What the next packet waits for, weakest first. A main line that queries the state has seen a packet once
// it queried in a call begun after the packet went (the query of the call that delivered it may be the
// cursor's, not the one of the loop that acts on the buttons). One that does not query has seen it:
enum class Gate : std::uint8_t {
    open,  // nothing
    turn,  // after a move or a drag step: once a whole call begun after it has ended
    look,  // after a change of the buttons: once BUTTONS_SEEN_US have passed since its first call after it
};

struct Delivery {
    Gate gate = Gate::open;
    int calls_back = 0;                         // calls of the main line begun since the last packet, up to 2
    std::uint64_t back_since_us = 0;            // when the first of them began
    std::optional<std::uint64_t> last_read_us;  // the main line's last state query
    bool unread = false;                        // a packet changed the state since that query
};

// What a reset puts back: the ranges, the mickey ratio and the speeds.
struct PointerSettings {
    std::uint16_t x_min = 0, x_max = 639;
    std::uint16_t y_min = 0, y_max = 199;
    std::uint16_t ratio_x = 8, ratio_y = 16;  // mickeys per 8 driver units
    std::uint16_t speed_x = 50, speed_y = 50;
    // Relative motion keeps its remainders so slow host motion still moves the pointer: units of
    // 1 / (ratio * speed) driver units.
    long remainder_x = 0, remainder_y = 0;
};

struct MouseDevice {
    bool present = true;
    std::uint16_t buttons = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    PointerSettings settings;
    MouseEventHandler handler = nullptr;
    std::uint16_t event_mask = 0;
    Ring<HostEvent, QUEUE_SLOTS> queue;
    bool delivering = false;
    Delivery delivery;
    MouseWarp warp{};
};

constinit MouseDevice mouse{};

// 50 is the speed at which the mickey ratio alone applies.
constexpr long SPEED_OF_THE_RATIO = PointerSettings{}.speed_x;

std::uint16_t clamp_x(long x) {
    return static_cast<std::uint16_t>(std::clamp<long>(x, mouse.settings.x_min, mouse.settings.x_max));
}
std::uint16_t clamp_y(long y) {
    return static_cast<std::uint16_t>(std::clamp<long>(y, mouse.settings.y_min, mouse.settings.y_max));
}

void clamp_position() {
    mouse.x = clamp_x(mouse.x);
    mouse.y = clamp_y(mouse.y);
}

// The event bits a change from the current state to `buttons` at x, y makes (function 0Ch's mask bits).
std::uint16_t event_bits(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    std::uint16_t bits = 0;
    if (x != mouse.x || y != mouse.y) {
        bits |= MOUSE_EVENT_MOTION;
    }
    const std::uint16_t pressed = buttons & ~mouse.buttons;
    const std::uint16_t released = mouse.buttons & ~buttons;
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

bool main_line_reads(std::uint64_t now) {
    const auto& read = mouse.delivery.last_read_us;
    return read && now < *read + READER_WINDOW_US;
}

bool moves(const HostEvent& event) { return clamp_x(event.x) != mouse.x || clamp_y(event.y) != mouse.y; }

// The next change of the buttons as one packet: the queued events from the front on that go on in the
// direction of the first (pressing only, or letting go only) within one packet time of it. Presses stop at
// the first move, so the pressed place is the one pressed; a letting go of one of two buttons takes the moves
// that come before the other.
struct Gathered {
    HostEvent packet;
    std::size_t events;  // queued events it stands for
    bool last;           // it reaches the end of the queue: what follows has not come yet
};

Gathered gather_change() {
    const HostEvent& first = mouse.queue.front();
    const bool presses = (first.buttons & ~mouse.buttons) != 0;
    const bool releases = (mouse.buttons & ~first.buttons) != 0;
    Gathered gathered{first, 1, mouse.queue.size() == 1};
    if (presses == releases) {
        return gathered;
    }
    for (std::size_t i = 1; i < mouse.queue.size(); ++i) {
        const HostEvent& next = mouse.queue[i];
        const HostEvent& so_far = gathered.packet;
        const bool onward =
            presses ? (next.buttons & so_far.buttons) == so_far.buttons && next.x == so_far.x && next.y == so_far.y
                    : so_far.buttons != 0 && (next.buttons & ~so_far.buttons) == 0;
        if (!onward || next.at_us >= first.at_us + MOUSE_PACKET_US) {
            return gathered;
        }
        gathered = {{next.buttons, next.x, next.y, first.at_us}, i + 1, i + 1 == mouse.queue.size()};
    }
    return gathered;
}

// The next packet waits for the main line to see this one.
void close_gate(Gate gate) {
    Delivery& delivery = mouse.delivery;
    delivery.gate = std::max(delivery.gate, gate);
    delivery.calls_back = 0;
}

// A letting go of one of two held buttons whose partner may still come within the packet time.
bool waits_for_partner(const Gathered& gathered, std::uint64_t now) {
    const bool lets_go = (mouse.buttons & ~gathered.packet.buttons) != 0;
    return lets_go && gathered.packet.buttons != 0 && gathered.last && now < gathered.packet.at_us + MOUSE_PACKET_US;
}

// Hands one packet to the handler; true when it changed the state.
bool deliver(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    const std::uint16_t bits = event_bits(buttons, x, y);
    mouse.buttons = buttons;
    mouse.x = x;
    mouse.y = y;
    if (bits == 0) {
        return false;
    }
    mouse.delivery.unread = true;
    if ((bits & mouse.event_mask) != 0 && mouse.handler != nullptr) {
        const Delivering guard;
        mouse.handler(mouse.buttons, mouse.x, mouse.y);
    }
    return true;
}

// Driver units for `mickeys` of relative motion: 8 units per `ratio` mickeys, times speed / 50.
int scale_motion(int mickeys, std::uint16_t ratio, std::uint16_t speed, long& remainder) {
    const long denominator = static_cast<long>(ratio) * SPEED_OF_THE_RATIO;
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
    mouse.settings = {};
    clamp_position();
    return mouse.present;
}

MouseDriverState pc_mouse_state() {
    // What this query reports changed already: no reason to sleep before reporting it.
    pc_machine_pump_expecting(mouse.delivery.unread ? 0 : MACHINE_NEVER);
    // A hook asking from inside the handler is not the main line looking.
    if (!mouse.delivering) {
        if (mouse.delivery.calls_back > 0) {
            mouse.delivery.gate = Gate::open;
        }
        mouse.delivery.unread = false;
        mouse.delivery.last_read_us = pc_clock_now_us();
    }
    return {mouse.present ? mouse.buttons : std::uint16_t{0}, mouse.x, mouse.y};
}

void pc_mouse_set_position(std::uint16_t x, std::uint16_t y) {
    mouse.x = clamp_x(x);
    mouse.y = clamp_y(y);
    // Host events still queued happened before the move; their buttons count, their positions are superseded.
    for (std::size_t i = 0; i < mouse.queue.size(); ++i) {
        mouse.queue[i].x = mouse.x;
        mouse.queue[i].y = mouse.y;
    }
    mouse.warp = {true, mouse.x, mouse.y};
}

void pc_mouse_set_x_range(std::uint16_t min, std::uint16_t max) {
    mouse.settings.x_min = std::min(min, max);
    mouse.settings.x_max = std::max(min, max);
    clamp_position();
}

void pc_mouse_set_y_range(std::uint16_t min, std::uint16_t max) {
    mouse.settings.y_min = std::min(min, max);
    mouse.settings.y_max = std::max(min, max);
    clamp_position();
}

void pc_mouse_set_handler(std::uint16_t event_mask, MouseEventHandler handler) {
    mouse.event_mask = event_mask;
    mouse.handler = handler;
}

void pc_mouse_set_ratio(std::uint16_t horizontal, std::uint16_t vertical) {
    mouse.settings.ratio_x = std::max<std::uint16_t>(horizontal, 1);
    mouse.settings.ratio_y = std::max<std::uint16_t>(vertical, 1);
}

// The double-speed threshold is not modelled: host motion arrives with the host's own pointer acceleration.
void pc_mouse_set_sensitivity(std::uint16_t horizontal, std::uint16_t vertical, std::uint16_t) {
    mouse.settings.speed_x = horizontal;
    mouse.settings.speed_y = vertical;
}

void pc_mouse_host_event(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    if (!mouse.present) {
        return;
    }
    const HostEvent event{static_cast<std::uint16_t>(buttons & BUTTON_MASK), x, y, pc_clock_now_us()};
    if (mouse.queue.full()) {
        // A main line that has not polled for this long gets the latest state instead of every step.
        mouse.queue.back() = event;
        return;
    }
    mouse.queue.push_back(event);
    pc_machine_plant_delivery(deliver_on_own_machine);
}

void pc_mouse_host_motion(int dx, int dy) {
    if (!mouse.present) {
        return;
    }
    // Relative motion moves from where the last queued event leaves the pointer.
    const std::uint16_t buttons = mouse.queue.empty() ? mouse.buttons : mouse.queue.back().buttons;
    const std::uint16_t from_x = mouse.queue.empty() ? mouse.x : mouse.queue.back().x;
    const std::uint16_t from_y = mouse.queue.empty() ? mouse.y : mouse.queue.back().y;
    const long x =
        from_x + scale_motion(dx, mouse.settings.ratio_x, mouse.settings.speed_x, mouse.settings.remainder_x);
    const long y =
        from_y + scale_motion(dy, mouse.settings.ratio_y, mouse.settings.speed_y, mouse.settings.remainder_y);
    pc_mouse_host_event(buttons, clamp_x(x), clamp_y(y));
}

void pc_mouse_host_set_present(bool present) {
    mouse.present = present;
    if (!present) {
        mouse.buttons = 0;
        mouse.queue.clear();
        mouse.delivery = {};
    }
}

void pc_mouse_machine_entered() {
    Delivery& delivery = mouse.delivery;
    if (mouse.delivering || delivery.gate == Gate::open) {
        return;
    }
    // Only here, between two calls of the main line, may a gate open: inside one call (a wait, a pump that
    // sleeps) the main line sees nothing. The call that is under way when a packet goes may go on to deliver
    // more (a key read that drains the buffer), so the main line has seen a packet only once a call begun
    // after it has ended.
    const std::uint64_t now = pc_clock_now_us();
    if (delivery.calls_back == 0) {
        delivery.back_since_us = now;
    }
    delivery.calls_back = std::min(delivery.calls_back + 1, 2);
    const bool seen =
        delivery.gate == Gate::turn ? delivery.calls_back == 2 : now >= delivery.back_since_us + BUTTONS_SEEN_US;
    if (seen && !main_line_reads(now)) {
        delivery.gate = Gate::open;
    }
}

std::uint64_t pc_mouse_hold_due_us() {
    const Delivery& delivery = mouse.delivery;
    if (delivery.gate == Gate::open || mouse.queue.empty()) {
        return MACHINE_NEVER;
    }
    const std::uint64_t now = pc_clock_now_us();
    if (delivery.gate == Gate::look && !main_line_reads(now) && delivery.calls_back > 0) {
        return delivery.back_since_us + BUTTONS_SEEN_US;
    }
    return now + READER_NAP_US;
}

std::uint64_t pc_mouse_packet_due_us() {
    if (mouse.queue.empty() || mouse.delivery.gate != Gate::open || mouse.queue.front().buttons == mouse.buttons) {
        return MACHINE_NEVER;
    }
    const Gathered gathered = gather_change();
    return waits_for_partner(gathered, pc_clock_now_us()) ? gathered.packet.at_us + MOUSE_PACKET_US : MACHINE_NEVER;
}

bool pc_mouse_deliver_events() {
    // A hook that waits pumps the host again; the events that arrive meanwhile stay queued, and this loop,
    // one level up, delivers them after the handler returns.
    if (mouse.delivering) {
        return false;
    }
    bool delivered = false;
    while (!mouse.queue.empty()) {
        Delivery& delivery = mouse.delivery;
        const HostEvent next = mouse.queue.front();
        if (next.buttons == 0 && mouse.buttons == 0) {
            mouse.queue.pop_front();
            // A move goes at once; a change that comes with it or after it waits until a whole call of the
            // main line, begun after the move, has ended, so that what the move's hook did (a key it planted) is
            // seen first. A change of the buttons still being looked at keeps its own kind of wait, counted
            // again from the move: its end may be a call away, too soon for the move's key.
            if (deliver(0, clamp_x(next.x), clamp_y(next.y))) {
                delivered = true;
                close_gate(Gate::turn);
            }
            continue;
        }
        if (delivery.gate != Gate::open) {
            break;
        }
        if (next.buttons != mouse.buttons) {
            const Gathered gathered = gather_change();
            if (waits_for_partner(gathered, pc_clock_now_us())) {
                break;
            }
            mouse.queue.pop_front(gathered.events - 1);
            mouse.queue.front() = gathered.packet;
        }
        const HostEvent packet = mouse.queue.front();
        const bool changes = packet.buttons != mouse.buttons;
        const bool jumps = moves(packet);
        // A change that comes with a jump leaves its change queued behind the move.
        if (!(changes && jumps)) {
            mouse.queue.pop_front();
        }
        delivered = deliver(changes && jumps ? mouse.buttons : packet.buttons, clamp_x(packet.x), clamp_y(packet.y)) ||
                    delivered;
        if (changes && !jumps) {
            close_gate(Gate::look);
        } else if (jumps) {
            close_gate(Gate::turn);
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
