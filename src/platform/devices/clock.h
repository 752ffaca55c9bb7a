#pragma once
// Clock device: BIOS waits, the BIOS tick counter and the time of day. Main line only, except
// pc_clock_bios_ticks, which the mouse event handler reads too.
#include <cstdint>

// Machine time in microseconds since the host started: wall time in the window host, virtual time in the
// headless host. Monotonic. Captures (screenshots, register logs) are stamped with it.
std::uint64_t pc_clock_now_us();

// BIOS wait service (INT 15h, AH = 86h): returns after at least `us` microseconds of machine time. Mouse events
// and host events are delivered while it waits. 0 returns at once (after one delivery pass).
void pc_clock_wait_us(std::uint32_t us);

// One turn of a busy loop that watches memory only (a latch that interrupt-time code sets): the machine's
// time moves on as the processor's would and pending events are delivered.
void pc_clock_idle();

// Low word of the BIOS tick counter at 0040:006C. It advances by one on every standard-rate tick of the system
// timer (1,193,182 / 65,536, about 18.2 per second), which the timer device's BIOS handler counts (timer.h).
std::uint16_t pc_clock_bios_ticks();

// Whole seconds of the current time of day (0..86,399), for seeding the random generator. The headless host
// answers a fixed value (its virtual clock starts at midnight), so runs are repeatable.
std::uint32_t pc_clock_seconds_of_day();
