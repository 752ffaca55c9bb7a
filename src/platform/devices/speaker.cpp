// Speaker device: PIT channel 2 and port 61h, and the BIOS bell that uses them.
#include "platform/devices/speaker.h"

#include "platform/devices/clock.h"
#include "platform/devices/machine.h"
#include "platform/devices/sound_devices.h"
#include "platform/devices/timer.h"
#include "platform/devices/video.h"

namespace {

constexpr std::uint8_t GATE_BITS = SPEAKER_GATE_TIMER | SPEAKER_GATE_DATA;
// The BIOS beep: channel 2 at 1,193,182 / 1331 = 896 Hz for a quarter of a second.
constexpr std::uint16_t BELL_DIVISOR = 1331;
constexpr std::uint64_t BELL_US = 250'000;

struct SpeakerPorts {
    std::uint16_t divisor;
    std::uint8_t gate;
};
constinit SpeakerPorts speaker{};

void speaker_changed() { pc_sound_speaker_change(pc_sound_now_us(), speaker.divisor, speaker.gate); }

// Switches the speaker off again however the wait ends (a closed window ends it early).
class BellGate {
public:
    BellGate() { pc_speaker_set_gate(pc_speaker_gate() | GATE_BITS); }
    ~BellGate() { pc_speaker_set_gate(pc_speaker_gate() & ~GATE_BITS); }
    BellGate(const BellGate&) = delete;
    BellGate& operator=(const BellGate&) = delete;
};

}  // namespace

void pc_speaker_set_divisor(std::uint16_t divisor) {
    InterruptsDisabled guard;
    speaker.divisor = divisor;
    speaker_changed();
}

void pc_speaker_set_gate(std::uint8_t bits) {
    InterruptsDisabled guard;
    speaker.gate = bits & GATE_BITS;
    speaker_changed();
}

std::uint8_t pc_speaker_gate() {
    InterruptsDisabled guard;
    return speaker.gate;
}

void pc_speaker_reset_device() { speaker = SpeakerPorts{}; }

void pc_video_bell() {
    pc_speaker_set_divisor(BELL_DIVISOR);
    const std::uint64_t start = pc_clock_now_us();
    BellGate gate;
    pc_machine_wait_until(start + BELL_US);
}
