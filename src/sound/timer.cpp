// Timer service: the INT 08h hook that paces the music and keeps the BIOS clock right on average.
#include "sound/timer.h"

#include "platform/devices/timer.h"

namespace {

// The handler runs in interrupt context with the interrupt lock held, and the main-line calls below take it,
// so this state is never touched from both sides at once.
constinit std::uint16_t timer_divisor = 0;       // 0 means 65,536
constinit std::uint16_t timer_accumulator = 0;   // sum of the divisors, modulo 65,536
constinit std::uint16_t timer_chain_always = 1;  // 1 while the divisor is 0
constinit std::uint16_t timer_countdown = 0;     // goes below zero (as 16 bits) during a sequencer call
constinit bool timer_busy = false;
constinit TimerInterruptHandler timer_saved_vector = nullptr;
constinit TimerSequencer timer_sequencer = nullptr;

void timer_program_pit(std::uint16_t divisor) { pc_timer_set_divisor(divisor); }

}  // namespace

void timer_install(TimerSequencer sequencer) {
    InterruptsDisabled guard;
    timer_program_pit(0);
    timer_chain_always = 1;
    timer_divisor = 0;
    timer_accumulator = 0;
    timer_busy = false;
    timer_sequencer = sequencer;
    timer_saved_vector = pc_timer_get_vector();
    pc_timer_set_vector(timer_interrupt_handler);
}

void timer_remove() {
    InterruptsDisabled guard;
    timer_program_pit(0);
    pc_timer_set_vector(timer_saved_vector);
}

void timer_set_rate(std::uint16_t divisor) {
    InterruptsDisabled guard;
    timer_divisor = divisor;
    timer_chain_always = divisor == 0 ? 1 : 0;
    timer_program_pit(divisor);
}

void timer_set_countdown(std::uint16_t ticks) {
    InterruptsDisabled guard;
    timer_countdown = ticks;
}

void timer_interrupt_handler() {
    // Each carry out of the accumulator stands for one standard-rate tick: only those reach the BIOS handler,
    // so the clock keeps its average rate whatever the divisor.
    const std::uint32_t sum = std::uint32_t{timer_accumulator} + timer_divisor;
    timer_accumulator = static_cast<std::uint16_t>(sum);
    const std::uint16_t carry = sum >> 16;
    if (timer_chain_always + carry != 0) {
        timer_saved_vector();
    } else {
        pc_timer_acknowledge();
    }

    --timer_countdown;
    if (timer_countdown != 0 || timer_busy) {
        return;
    }
    for (;;) {
        timer_busy = true;
        const std::uint16_t due = timer_sequencer();
        timer_busy = false;
        // Interrupts that arrived during the call took the count-down below zero.
        const std::uint16_t arrived = static_cast<std::uint16_t>(0 - timer_countdown);
        if (arrived < due) {
            timer_countdown = static_cast<std::uint16_t>(timer_countdown + due);
            return;
        }
        // The next call is already due; the interrupts by which the arrivals exceed it are not carried over.
        timer_countdown = 0;
    }
}

std::uint16_t timer_current_divisor() {
    InterruptsDisabled guard;
    return timer_divisor;
}

std::uint16_t timer_current_countdown() {
    InterruptsDisabled guard;
    return timer_countdown;
}
