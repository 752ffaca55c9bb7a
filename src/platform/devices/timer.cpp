// Timer device: PIT channel 0, the INT 08h vector, the BIOS tick counter and the interrupt lock.
#include "platform/devices/timer.h"

#include <atomic>
#include <cassert>
#include <mutex>

#include "platform/devices/clock.h"
#include "platform/devices/sound_devices.h"

namespace {

// The lock between the main line and interrupt context. The main line nests its disables in a count that only
// it touches; the sound side takes the mutex directly around handlers and rendering.
std::mutex interrupt_lock;
constinit int main_line_disables = 0;
constinit thread_local bool in_interrupt = false;

std::atomic<TimerInterruptHandler> timer_vector{pc_timer_bios_handler};
std::atomic<std::uint16_t> channel0_divisor{0};
// The interrupt being handled still waits for its end of interrupt; the controller holds the line back.
std::atomic<bool> in_service{false};
// 0040:006C, counted by the BIOS handler.
std::atomic<std::uint32_t> bios_ticks{0};

}  // namespace

void pc_timer_set_divisor(std::uint16_t divisor) {
    InterruptsDisabled guard;
    channel0_divisor.store(divisor, std::memory_order_relaxed);
    pc_sound_timer_restarted();
}

std::uint16_t pc_timer_divisor() { return channel0_divisor.load(std::memory_order_relaxed); }

TimerInterruptHandler pc_timer_get_vector() { return timer_vector.load(std::memory_order_relaxed); }

void pc_timer_set_vector(TimerInterruptHandler handler) {
    timer_vector.store(handler != nullptr ? handler : pc_timer_bios_handler, std::memory_order_relaxed);
}

void pc_timer_bios_handler() {
    bios_ticks.fetch_add(1, std::memory_order_relaxed);
    pc_timer_acknowledge();
}

void pc_timer_acknowledge() { in_service.store(false, std::memory_order_relaxed); }

std::uint16_t pc_clock_bios_ticks() { return static_cast<std::uint16_t>(bios_ticks.load(std::memory_order_relaxed)); }

void pc_interrupts_disable() {
    if (in_interrupt) {
        return;
    }
    if (main_line_disables++ == 0) {
        interrupt_lock.lock();
    }
}

void pc_interrupts_enable() {
    if (in_interrupt) {
        return;
    }
    assert(main_line_disables > 0);
    if (main_line_disables > 0 && --main_line_disables == 0) {
        interrupt_lock.unlock();
    }
}

bool pc_in_interrupt() { return in_interrupt; }

void pc_sound_lock() { interrupt_lock.lock(); }

void pc_sound_unlock() { interrupt_lock.unlock(); }

bool pc_interrupts_disabled_by_main_line() { return main_line_disables > 0; }

void pc_timer_raise_interrupt() {
    if (in_service.exchange(true, std::memory_order_relaxed)) {
        return;
    }
    in_interrupt = true;
    pc_timer_get_vector()();
    in_interrupt = false;
}

void pc_timer_reset_device() {
    in_service.store(false, std::memory_order_relaxed);
    bios_ticks.store(0, std::memory_order_relaxed);
}
