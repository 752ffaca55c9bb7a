#pragma once
// The sound side of the virtual PC: PIT channel 0 with its interrupts, the FM chip emulator and the speaker,
// advanced by output samples. The hosts own it: the window host runs it in the audio callback (or, without an
// audio device, from the main line by wall time), the headless host as virtual time advances.
// Everything here takes the interrupt lock (timer.h) while it runs handlers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/sound/opl_emulator.h"

inline constexpr std::uint32_t OPL_NATIVE_RATE_HZ = 49'716;

struct SoundSideOptions {
    bool virtual_time = false;                     // clocked by pc_sound_advance_to (the headless host)
    OplCore core = OplCore::nuked;                 // the FM chip emulator
    std::optional<std::filesystem::path> wav;      // everything sounded, 16-bit PCM
    std::optional<std::filesystem::path> opl_log;  // every chip register write with its time
};

// Opens the sound side at `rate_hz` output samples per second (mono). With `with_chip` false (muted, or no audio
// device) there is no FM chip: its status port reads FFh. Options give the clocking, the emulator core and the
// captures (--wav, --opl-log). Called when a host starts.
void pc_sound_open(const SoundSideOptions& options, std::uint32_t rate_hz, bool with_chip);
// Writes and closes the captures. Called by pc_host_stop.
void pc_sound_close();
std::uint32_t pc_sound_rate();

// Advances the sound side by out.size() samples: runs the timer interrupts that fall due in that span (exact to
// the sample), renders the FM chip and the speaker into `out`, and feeds the --wav capture.
void pc_sound_render(std::span<std::int16_t> out);
// Advances machine time to `us` (clock.h) where nothing consumes samples: timers and the sequencer still run;
// samples are rendered only when the --wav capture wants them. Used by the headless host and by a window host
// without an audio device. Does nothing while the main line has interrupts disabled; it catches up later.
void pc_sound_advance_to(std::uint64_t us);
// The same, appending the samples of the span to `out`: for a host in virtual time that plays them itself (the
// window host while it records a game).
void pc_sound_advance_rendering(std::uint64_t us, std::vector<std::int16_t>& out);
// The sample clock: samples produced since pc_sound_open.
std::uint64_t pc_sound_samples();
