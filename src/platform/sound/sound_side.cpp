// The sound side: the sample clock that runs the timer interrupts, renders the FM chip, mixes the speaker in
// and feeds the captures.
#include "platform/sound/sound_side.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/devices/clock.h"
#include "platform/devices/sound_devices.h"
#include "platform/devices/timer.h"
#include "platform/formats/output_file.h"
#include "platform/formats/wav_writer.h"
#include "platform/sound/opl_emulator.h"

namespace {

// Sample time is counted in units of 1 / (PIT_CLOCK_HZ * rate) s, so that both the interrupts (every divisor
// PIT clocks) and the samples fall on whole units: sample n begins at n * PIT_CLOCK_HZ units.
using Units = std::uint64_t;

constexpr std::size_t RENDER_CHUNK = 512;
constexpr std::size_t SPEAKER_QUEUE = 1024;
// Where an audio callback pulls the samples, main-line speaker changes sound this much later, so that each one
// lands at its own sample position; the headless host's virtual time needs none.
constexpr std::uint64_t SPEAKER_LATENCY_US = 50'000;
constexpr std::int32_t SPEAKER_AMPLITUDE = 6'000;
constexpr std::uint8_t SPEAKER_ON = 0x03;

struct SpeakerChange {
    std::uint64_t sample;
    std::uint16_t divisor;
    std::uint8_t gate;
};

struct SoundSide {
    bool open = false;
    std::uint32_t rate = OPL_NATIVE_RATE_HZ;
    bool virtual_time = false;  // clocked by pc_sound_advance_to from virtual time (headless)
    bool callback = false;      // an audio callback pulls samples (pc_sound_render)
    std::uint64_t samples = 0;
    std::uint64_t clock_us = 0;  // the latest pc_sound_advance_to
    Units next_interrupt = 0;
    Units interrupt_at = 0;  // the interrupt being handled

    std::unique_ptr<OplEmulator> chip;
    std::unique_ptr<WavWriter> wav;
    std::unique_ptr<OutputFile> opl_log;
    bool opl_log_reported = false;

    // The speaker as it sounds now, and the changes still to come, in sample order.
    std::uint16_t speaker_divisor = 0;
    std::uint8_t speaker_gate = 0;
    Units speaker_phase = 0;
    std::array<SpeakerChange, SPEAKER_QUEUE> queue{};
    std::size_t queue_head = 0;
    std::size_t queue_size = 0;
    std::uint64_t anchor_sample = 0;  // where the first of a run of queued changes sounds
    std::uint64_t anchor_us = 0;
};
constinit SoundSide sound;

Units period_units(std::uint16_t divisor) { return Units{divisor == 0 ? 65'536u : divisor} * sound.rate; }

std::uint64_t units_to_us(Units units) {
    const Units per_second = Units{PIT_CLOCK_HZ} * sound.rate;
    return units / per_second * 1'000'000 + units % per_second * 1'000'000 / per_second;
}

Units us_to_units(std::uint64_t us) {
    const Units per_second = Units{PIT_CLOCK_HZ} * sound.rate;
    return us / 1'000'000 * per_second + us % 1'000'000 * per_second / 1'000'000;
}

std::uint64_t us_to_samples(std::uint64_t us) {
    return us / 1'000'000 * sound.rate + us % 1'000'000 * sound.rate / 1'000'000;
}

// The interrupt lock for the sound side's own stretches of work.
class SideLock {
public:
    SideLock() { pc_sound_lock(); }
    ~SideLock() { pc_sound_unlock(); }
    SideLock(const SideLock&) = delete;
    SideLock& operator=(const SideLock&) = delete;
};

// Runs every timer interrupt due at or before `until`, each stamped with its own time.
void run_interrupts_until(Units until) {
    while (sound.next_interrupt <= until) {
        sound.interrupt_at = sound.next_interrupt;
        sound.next_interrupt += period_units(pc_timer_divisor());
        pc_timer_raise_interrupt();
    }
}

void apply_due_speaker_changes() {
    while (sound.queue_size > 0 && sound.queue[sound.queue_head].sample <= sound.samples) {
        const SpeakerChange& change = sound.queue[sound.queue_head];
        sound.speaker_divisor = change.divisor;
        sound.speaker_gate = change.gate;
        sound.queue_head = (sound.queue_head + 1) % SPEAKER_QUEUE;
        --sound.queue_size;
    }
}

void mix_speaker(std::span<std::int16_t> out) {
    if (sound.speaker_gate != SPEAKER_ON) {
        return;
    }
    const Units period = period_units(sound.speaker_divisor);
    const Units half = period / 2;
    Units phase = sound.speaker_phase % period;
    for (std::int16_t& sample : out) {
        const std::int32_t level = phase < half ? SPEAKER_AMPLITUDE : -SPEAKER_AMPLITUDE;
        sample = static_cast<std::int16_t>(std::clamp(sample + level, -32'768, 32'767));
        phase += PIT_CLOCK_HZ;
        while (phase >= period) {
            phase -= period;
        }
    }
    sound.speaker_phase = phase;
}

// Runs the sound side up to sample `target`: every interrupt that falls due on the way, exact to the sample.
// Writes the samples to `out` (which then holds target - samples of them) and to the --wav capture; where
// neither wants them, nothing is rendered.
void run_until(std::uint64_t target, std::int16_t* out) {
    std::array<std::int16_t, RENDER_CHUNK> chunk{};
    while (sound.samples < target) {
        std::span<std::int16_t> segment;
        {
            SideLock lock;
            run_interrupts_until(sound.samples * PIT_CLOCK_HZ);
            apply_due_speaker_changes();
            std::uint64_t end = std::min(target, (sound.next_interrupt + PIT_CLOCK_HZ - 1) / PIT_CLOCK_HZ);
            if (sound.queue_size > 0) {
                end = std::min(end, sound.queue[sound.queue_head].sample);
            }
            const bool rendering = out != nullptr || sound.wav;
            if (rendering) {
                end = std::min(end, sound.samples + RENDER_CHUNK);
            }
            const std::size_t n = end - sound.samples;
            if (rendering) {
                segment = out != nullptr ? std::span<std::int16_t>(out, n) : std::span<std::int16_t>(chunk.data(), n);
                if (sound.chip) {
                    sound.chip->render(segment);
                } else {
                    std::fill(segment.begin(), segment.end(), std::int16_t{0});
                }
                mix_speaker(segment);
            } else if (sound.speaker_gate == SPEAKER_ON) {
                sound.speaker_phase = (sound.speaker_phase + n * PIT_CLOCK_HZ) % period_units(sound.speaker_divisor);
            }
            sound.samples = end;
        }
        if (sound.wav && !segment.empty()) {
            sound.wav->append(segment);
        }
        if (out != nullptr) {
            out += segment.size();
        }
    }
}

// A log that cannot be written says so once; the program plays on and ends with status 1.
void report_opl_log_failure() {
    if (sound.opl_log && !sound.opl_log->ok() && !sound.opl_log_reported) {
        sound.opl_log_reported = true;
        pc_output_report(sound.opl_log->message());
    }
}

// What the timer, speaker and FM chip devices tell the sound side.
class SideLink final : public SoundLink {
public:
    std::uint64_t now_us() const override;
    void timer_restarted() override;
    void speaker_change(std::uint64_t at_us, std::uint16_t divisor, std::uint8_t gate) override;
    void chip_write(std::uint8_t reg, std::uint8_t value) override;
    bool has_chip() const override;
};
constinit SideLink side_link;

}  // namespace

void pc_sound_open(const SoundSideOptions& options, std::uint32_t rate_hz, bool with_chip) {
    pc_sound_close();
    pc_sound_link_install(&side_link);
    SideLock lock;
    sound.rate = rate_hz;
    sound.virtual_time = options.virtual_time;
    sound.callback = false;
    sound.samples = 0;
    sound.clock_us = 0;
    sound.next_interrupt = period_units(pc_timer_divisor());
    sound.speaker_divisor = 0;
    sound.speaker_gate = 0;
    sound.speaker_phase = 0;
    sound.queue_head = 0;
    sound.queue_size = 0;
    pc_timer_reset_device();
    pc_fm_reset_device();
    pc_speaker_reset_device();
    sound.chip = with_chip ? pc_opl_emulator_make(options.core, rate_hz) : nullptr;
    sound.wav = options.wav ? std::make_unique<WavWriter>(*options.wav, rate_hz) : nullptr;
    sound.opl_log.reset();
    sound.opl_log_reported = false;
    if (options.opl_log) {
        sound.opl_log = std::make_unique<OutputFile>(*options.opl_log);
        if (!sound.opl_log->ok()) {
            throw std::runtime_error(sound.opl_log->message());
        }
    }
    sound.open = true;
}

void pc_sound_close() {
    SideLock lock;
    sound.open = false;
    sound.chip.reset();
    sound.wav.reset();
    if (sound.opl_log) {
        sound.opl_log->close();
        report_opl_log_failure();
        sound.opl_log.reset();
    }
}

std::uint32_t pc_sound_rate() { return sound.rate; }

void pc_sound_render(std::span<std::int16_t> out) {
    if (!sound.open) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    {
        SideLock lock;
        sound.callback = true;
    }
    run_until(sound.samples + out.size(), out.data());
}

namespace {

// Advances machine time to `us`, appending the samples of the span to `out` when given.
void advance_to(std::uint64_t us, std::vector<std::int16_t>* out) {
    if (!sound.open || pc_in_interrupt() || pc_interrupts_disabled_by_main_line()) {
        return;
    }
    sound.clock_us = std::max(sound.clock_us, us);
    const std::uint64_t target = std::max(sound.samples, us_to_samples(sound.clock_us));
    std::int16_t* rendered = nullptr;
    if (out != nullptr) {
        const std::size_t from = out->size();
        out->resize(from + (target - sound.samples));
        rendered = out->data() + from;
    }
    run_until(target, rendered);
    // Interrupts due between the last sample's start and `us` have happened by then too.
    SideLock lock;
    run_interrupts_until(us_to_units(sound.clock_us));
}

}  // namespace

void pc_sound_advance_to(std::uint64_t us) { advance_to(us, nullptr); }

void pc_sound_advance_rendering(std::uint64_t us, std::vector<std::int16_t>& out) { advance_to(us, &out); }

std::uint64_t pc_sound_samples() {
    // Interrupt context, or a main line with interrupts disabled, already holds the lock.
    if (pc_in_interrupt() || pc_interrupts_disabled_by_main_line()) {
        return sound.samples;
    }
    SideLock lock;
    return sound.samples;
}

std::uint64_t SideLink::now_us() const {
    if (pc_in_interrupt()) {
        return units_to_us(sound.interrupt_at);
    }
    if (sound.virtual_time) {
        return sound.clock_us;
    }
    return pc_clock_now_us();
}

void SideLink::timer_restarted() {
    // In interrupt context the count restarts at the interrupt's own time; on the main line at the machine
    // time of the call where the sound side follows virtual time, else at the sample being produced.
    Units now = sound.samples * PIT_CLOCK_HZ;
    if (pc_in_interrupt()) {
        now = sound.interrupt_at;
    } else if (sound.virtual_time) {
        now = std::max(now, us_to_units(sound.clock_us));
    }
    sound.next_interrupt = now + period_units(pc_timer_divisor());
}

void SideLink::speaker_change(std::uint64_t at_us, std::uint16_t divisor, std::uint8_t gate) {
    if (!sound.open) {
        return;
    }
    if (pc_in_interrupt()) {
        sound.speaker_divisor = divisor;
        sound.speaker_gate = gate;
        return;
    }
    std::uint64_t sample = 0;
    if (sound.callback) {
        if (sound.queue_size == 0) {
            sound.anchor_us = at_us;
            sound.anchor_sample = sound.samples + us_to_samples(SPEAKER_LATENCY_US);
        }
        sample = sound.anchor_sample + us_to_samples(at_us - std::min(at_us, sound.anchor_us));
    } else {
        sample = us_to_samples(at_us);
    }
    if (sound.queue_size == SPEAKER_QUEUE) {
        // Nobody takes the changes: the oldest one sounds now.
        sound.speaker_divisor = sound.queue[sound.queue_head].divisor;
        sound.speaker_gate = sound.queue[sound.queue_head].gate;
        sound.queue_head = (sound.queue_head + 1) % SPEAKER_QUEUE;
        --sound.queue_size;
    }
    if (sound.queue_size > 0) {
        const SpeakerChange& last = sound.queue[(sound.queue_head + sound.queue_size - 1) % SPEAKER_QUEUE];
        sample = std::max(sample, last.sample);
    }
    sound.queue[(sound.queue_head + sound.queue_size) % SPEAKER_QUEUE] = {std::max(sample, sound.samples), divisor,
                                                                          gate};
    ++sound.queue_size;
}

void SideLink::chip_write(std::uint8_t reg, std::uint8_t value) {
    if (!sound.chip) {
        return;
    }
    sound.chip->write(reg, value);
    if (sound.opl_log && sound.opl_log->ok()) {
        std::array<char, 48> line{};
        const int length =
            std::snprintf(line.data(), line.size(), "%" PRIu64 " %02x %02x\n", pc_sound_now_us(), reg, value);
        sound.opl_log->write(std::string_view(line.data(), static_cast<std::size_t>(length)));
        report_opl_log_failure();
    }
}

bool SideLink::has_chip() const { return sound.chip != nullptr; }
