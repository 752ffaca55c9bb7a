/*
 * Passes the devices' calls on to the installed SoundLink, loading its pointer from one shared
 * atomic on each call. With none installed, time comes from the machine's clock, changes are
 * dropped and no chip is reported.
 */
#include <atomic>

#include "platform/devices/clock.h"
#include "platform/devices/sound_devices.h"

namespace {

std::atomic<SoundLink*> g_link{nullptr};

SoundLink* link() { return g_link.load(std::memory_order_acquire); }

}  // namespace

// The release store pairs with the acquire load in link(), so a thread that sees the pointer also
// sees what was written before the install.
void pc_sound_link_install(SoundLink* installed) { g_link.store(installed, std::memory_order_release); }

std::uint64_t pc_sound_now_us() {
    const SoundLink* installed = link();
    return installed != nullptr ? installed->now_us() : pc_clock_now_us();
}

void pc_sound_timer_restarted() {
    if (SoundLink* installed = link()) {
        installed->timer_restarted();
    }
}

void pc_sound_speaker_change(std::uint64_t at_us, std::uint16_t divisor, std::uint8_t gate) {
    if (SoundLink* installed = link()) {
        installed->speaker_change(at_us, divisor, gate);
    }
}

void pc_sound_chip_write(std::uint8_t reg, std::uint8_t value) {
    if (SoundLink* installed = link()) {
        installed->chip_write(reg, value);
    }
}

bool pc_sound_has_chip() {
    const SoundLink* installed = link();
    return installed != nullptr && installed->has_chip();
}
