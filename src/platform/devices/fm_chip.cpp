// FM chip device: the ports of an OPL2. Register writes go to the sound side's emulator; the status port is
// modelled here, from the timer registers and machine time.
#include "platform/devices/fm_chip.h"

#include <algorithm>
#include <initializer_list>

#include "platform/devices/sound_devices.h"
#include "platform/devices/timer.h"

namespace {

// A port access takes about a microsecond on the ISA bus, so a loop of status reads lets machine time pass for
// the chip's timers even where the host's clock stands still in between (the driver's detection delay).
constexpr std::uint64_t PORT_ACCESS_NS = 1'000;
constexpr std::uint64_t TIMER1_STEP_NS = 80'000;   // timer 1 counts in 80 us steps
constexpr std::uint64_t TIMER2_STEP_NS = 320'000;  // timer 2 in 320 us steps

constexpr std::uint8_t STATUS_IRQ = 0x80;
constexpr std::uint8_t STATUS_TIMER1 = 0x40;
constexpr std::uint8_t STATUS_TIMER2 = 0x20;
constexpr std::uint8_t CONTROL_RESET_FLAGS = 0x80;  // register 04h
constexpr std::uint8_t CONTROL_MASK1 = 0x40;
constexpr std::uint8_t CONTROL_MASK2 = 0x20;
constexpr std::uint8_t CONTROL_START2 = 0x02;
constexpr std::uint8_t CONTROL_START1 = 0x01;

struct ChipTimer {
    std::uint8_t count;  // register 02h or 03h
    bool running;
    bool masked;
    bool expired;              // the flag, latched until reset
    std::uint64_t started_ns;  // chip time of the start; the timer overflows every period from then on
    std::uint64_t since_ns;    // only overflows after this (the last start, flag reset or mask change) count
};

struct FmPorts {
    std::uint8_t selected;
    std::uint64_t bus_ns;  // chip time: machine time, plus the port accesses since machine time last moved
    ChipTimer timer1;
    ChipTimer timer2;
};
constinit FmPorts fm{};

// Raises the flag when the timer overflowed since its flag last counted.
void latch(ChipTimer& t, std::uint64_t step_ns) {
    if (!t.running || t.masked || t.expired) {
        return;
    }
    const std::uint64_t period = (256 - t.count) * step_ns;
    if (fm.bus_ns < t.started_ns + period) {
        return;
    }
    const std::uint64_t last_overflow = fm.bus_ns - (fm.bus_ns - t.started_ns) % period;
    t.expired = last_overflow > t.since_ns;
}

// Advances chip time by one port access and latches the timer flags that have risen by then.
void fm_access() {
    fm.bus_ns = std::max(fm.bus_ns + PORT_ACCESS_NS, pc_sound_now_us() * 1'000);
    latch(fm.timer1, TIMER1_STEP_NS);
    latch(fm.timer2, TIMER2_STEP_NS);
}

void fm_control(std::uint8_t value) {
    if (value & CONTROL_RESET_FLAGS) {
        // The flag reset ignores the other bits.
        for (ChipTimer* t : {&fm.timer1, &fm.timer2}) {
            t->expired = false;
            t->since_ns = fm.bus_ns;
        }
        return;
    }
    const auto control = [](ChipTimer& t, bool masked, bool start) {
        t.masked = masked;
        t.since_ns = fm.bus_ns;
        if (start && !t.running) {
            t.started_ns = fm.bus_ns;
        }
        t.running = start;
    };
    control(fm.timer1, value & CONTROL_MASK1, value & CONTROL_START1);
    control(fm.timer2, value & CONTROL_MASK2, value & CONTROL_START2);
}

}  // namespace

void pc_fm_write_address(std::uint8_t reg) {
    InterruptsDisabled guard;
    fm_access();
    fm.selected = reg;
}

void pc_fm_write_data(std::uint8_t value) {
    InterruptsDisabled guard;
    if (!pc_sound_has_chip()) {
        return;
    }
    fm_access();
    switch (fm.selected) {
    case 0x02: fm.timer1.count = value; break;
    case 0x03: fm.timer2.count = value; break;
    case 0x04: fm_control(value); break;
    default: break;
    }
    pc_sound_chip_write(fm.selected, value);
}

std::uint8_t pc_fm_read_status() {
    InterruptsDisabled guard;
    if (!pc_sound_has_chip()) {
        return 0xFF;
    }
    fm_access();
    const bool t1 = fm.timer1.expired;
    const bool t2 = fm.timer2.expired;
    return static_cast<std::uint8_t>((t1 || t2 ? STATUS_IRQ : 0) | (t1 ? STATUS_TIMER1 : 0) | (t2 ? STATUS_TIMER2 : 0));
}

bool pc_fm_present() {
    InterruptsDisabled guard;
    return pc_sound_has_chip();
}

void pc_fm_reset_device() { fm = FmPorts{}; }
