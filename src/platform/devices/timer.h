#pragma once
// Timer device: PIT channel 0, the system-timer interrupt vector (INT 08h) and the interrupt flag.
//
// Interrupts are clocked by the sound side's sample clock (see host.h): channel 0 raises an interrupt every
// divisor / 1,193,182 s of sample time. Handlers run in interrupt context, on the sound side's thread, with
// the interrupt lock held; they are never interleaved with main-line code that holds the lock.
#include <cstdint>

inline constexpr std::uint32_t PIT_CLOCK_HZ = 1'193'182;

// Program channel 0 (mode 3, binary): an interrupt every divisor input clocks; 0 stands for 65,536, the standard
// rate of about 18.2 Hz. Restarts the count, as the control word does: the next interrupt comes one full period
// after the call (inside a handler: after the interrupt being handled). Either context.
void pc_timer_set_divisor(std::uint16_t divisor);
std::uint16_t pc_timer_divisor();

// The INT 08h vector. A handler either passes the interrupt on by calling the handler it found (which
// eventually reaches the BIOS handler) or acknowledges it with pc_timer_acknowledge.
using TimerInterruptHandler = void (*)();
TimerInterruptHandler pc_timer_get_vector();              // pc_timer_bios_handler until someone installs another
void pc_timer_set_vector(TimerInterruptHandler handler);  // main line, with interrupts disabled
// The BIOS handler: advances the tick counter (clock.h) and acknowledges.
void pc_timer_bios_handler();
// End of interrupt for the interrupt controller (port 20h).
void pc_timer_acknowledge();

// "Interrupts disabled": a lock between the main line and interrupt context (timer handlers). The main line
// takes it wherever the modules disable interrupts, as a PC program clears the interrupt flag; calls nest (a
// count). From interrupt context both calls are no-ops: the sound side already holds the lock for the whole
// handler.
void pc_interrupts_disable();
void pc_interrupts_enable();

// RAII form for the main line.
class InterruptsDisabled {
public:
    InterruptsDisabled() { pc_interrupts_disable(); }
    ~InterruptsDisabled() { pc_interrupts_enable(); }
    InterruptsDisabled(const InterruptsDisabled&) = delete;
    InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;
};

// True while the calling code runs in interrupt context (inside a timer handler).
bool pc_in_interrupt();
