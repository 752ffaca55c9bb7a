#pragma once
// Timer service: takes over the system-timer interrupt, runs it at the rate the music asks for, keeps the BIOS
// clock at its standard average rate and calls the sequencer whenever a count-down of interrupts runs out.
// Main-line calls take the interrupt lock; the handler runs in interrupt context.
#include <cstdint>

// The sequencer: dispatches what is due and returns the interrupts (1..65,535) until it wants to run again.
using TimerSequencer = std::uint16_t (*)();

// Hooks the timer interrupt at the base rate (divisor 0: every interrupt is passed on), with `sequencer` to
// call when the count-down runs out. The count-down keeps its value. Main line.
void timer_install(TimerSequencer sequencer);
// Standard rate and the vector found at install time are back. Only after timer_install. Main line.
void timer_remove();
// The PIT divisor: 1,193,182 / divisor interrupts a second, 0 standing for 65,536 (the base rate). Either
// context.
void timer_set_rate(std::uint16_t divisor);
// Interrupts until the next sequencer call. Either context.
void timer_set_countdown(std::uint16_t ticks);
// The INT 08h routine that timer_install puts in place. Interrupt context.
void timer_interrupt_handler();

// For tests and tools (read only): the divisor in force and the count-down.
std::uint16_t timer_current_divisor();
std::uint16_t timer_current_countdown();
