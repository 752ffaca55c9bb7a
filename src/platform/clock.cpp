/*
 * Reads time from the host and turns a relative wait into an absolute deadline.
 */
#include "platform/clock.h"

#include "platform/host.h"
#include "platform/host_common.h"

std::uint64_t pc_clock_now_us() { return host_now_us(); }

void pc_clock_wait_us(std::uint32_t us) { pc_host_wait_until(host_now_us() + us); }

std::uint32_t pc_clock_seconds_of_day() { return host_seconds_of_day(); }
