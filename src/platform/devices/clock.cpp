/*
 * Forwards clock calls to the machine; a wait becomes a deadline on the machine's own time.
 */
#include "platform/devices/clock.h"

#include "platform/devices/machine.h"

std::uint64_t pc_clock_now_us() { return pc_machine_now_us(); }

void pc_clock_idle() { pc_machine_pump(); }

void pc_clock_wait_us(std::uint32_t us) { pc_machine_wait_until(pc_machine_now_us() + us); }

std::uint32_t pc_clock_seconds_of_day() { return pc_machine_seconds_of_day(); }
