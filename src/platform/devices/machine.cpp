// The slot for the running machine, and the devices' own machine for when no host runs.
#include "platform/devices/machine.h"

#include <algorithm>
#include <atomic>

namespace {

// Stays null until the mouse driver queues its first event, and pass() then delivers nothing.
std::atomic<void (*)(bool)> g_delivery{nullptr};

// Virtual time from midnight, with the planted event delivery run at every pass.
class OwnMachine final : public Machine {
public:
    std::uint64_t now_us() const override { return now_us_.load(std::memory_order_relaxed); }
    std::uint32_t seconds_of_day() const override { return pc_virtual_seconds_of_day(now_us()); }
    // The hint goes unused, as nothing here sleeps. The clock steps before the pass, so from 0 the
    // first poll delivers at 1,000 us.
    void pump_expecting(std::uint64_t /*change_us*/) override {
        now_us_.fetch_add(VIRTUAL_POLL_STEP_US, std::memory_order_relaxed);
        pass(true);
    }
    void wait_until(std::uint64_t deadline_us) override {
        pass(true);
        // Read after the first pass, because a handler run there may pump and advance the clock. A
        // deadline already reached leaves the time alone, so it never runs backwards; otherwise
        // the second pass passes false, so one wait counts as one main-line call.
        if (now_us() < deadline_us) {
            now_us_.store(deadline_us, std::memory_order_relaxed);
            pass(false);
        }
    }

private:
    static void pass(bool entering) {
        if (void (*deliver)(bool) = g_delivery.load(std::memory_order_acquire)) {
            deliver(entering);
        }
    }

    std::atomic<std::uint64_t> now_us_{0};
};

std::atomic<Machine*> g_installed{nullptr};

Machine& machine() {
    if (Machine* installed = g_installed.load(std::memory_order_acquire)) {
        return *installed;
    }
    // Built on first use and kept, so its clock resumes where it stood once a host is removed.
    static OwnMachine own;
    return own;
}

}  // namespace

// Only the pointer is kept: the machine must outlive its installation.
void pc_machine_install(Machine* installed) { g_installed.store(installed, std::memory_order_release); }

void pc_machine_plant_delivery(void (*deliver)(bool entering)) { g_delivery.store(deliver, std::memory_order_release); }

std::uint64_t pc_machine_now_us() { return machine().now_us(); }

std::uint32_t pc_machine_seconds_of_day() { return machine().seconds_of_day(); }

void pc_machine_pump() { machine().pump_expecting(MACHINE_NEVER); }

void pc_machine_pump_expecting(std::uint64_t change_us) { machine().pump_expecting(change_us); }

void pc_machine_wait_until(std::uint64_t deadline_us) { machine().wait_until(deadline_us); }
