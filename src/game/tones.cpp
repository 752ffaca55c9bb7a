/*
 * Sounds the bell through the video device and the rising tone by programming the speaker's timer
 * and gate.
 */
#include "game/tones.h"

#include <cstdint>

#include "gfx/screen.h"
#include "platform/devices/speaker.h"
#include "platform/devices/video.h"

namespace {

constexpr std::uint32_t PIT_HZ = 1193181;
constexpr std::uint8_t SPEAKER_BITS = SPEAKER_GATE_TIMER | SPEAKER_GATE_DATA;

void speaker_on(std::uint32_t hz) {
    // Needs a nonzero hz, which the caller ensures. 18 Hz gives 66287, too large for 16 bits; 20
    // Hz gives 59659.
    const std::uint32_t divisor = PIT_HZ / hz;
    if (divisor > 0xFFFF) return;
    pc_speaker_set_divisor(static_cast<std::uint16_t>(divisor));
    pc_speaker_set_gate(pc_speaker_gate() | SPEAKER_BITS);
}

void speaker_off() { pc_speaker_set_gate(static_cast<std::uint8_t>(pc_speaker_gate() & ~SPEAKER_BITS)); }

}  // namespace

void game_bell() { pc_video_bell(); }

void game_rising_tone() {
    for (std::uint32_t hz = 0; hz < 100; hz += 2) {
        if (hz > 0) speaker_on(hz);
        gfx_wait_ms(10);
        speaker_off();
    }
}
