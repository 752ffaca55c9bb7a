#pragma once
// OPL2 driver: numbered voices over the FM chip's 18 operator slots and 9 channels. Melodic mode has voices
// 0..8; percussive mode has melodic voices 0..5 and the drums 6 (bass drum), 7 (snare), 8 (tom-tom),
// 9 (top cymbal) and 10 (hi-hat). Notes are MIDI key numbers, volumes 0..127, bends 0..16383 (8192 = none).
// Called by the music player on the main line and from its sequencer in interrupt context; each register
// write holds the interrupt lock, and the player holds it around whole operations.
#include <array>
#include <cstdint>

inline constexpr std::uint16_t OPL_PORT = 0x388;   // the AdLib base port
inline constexpr std::uint8_t OPL_NO_SLOT = 0xFF;  // an absent second slot in the voice tables

// One slot's settings, in the order of the song file's timbre event: key scale level, frequency multiple,
// feedback, attack rate, sustain level, sustaining, decay rate, release rate, output level, amplitude
// modulation, vibrato, envelope scaling, frequency modulation, wave select.
struct OplOperator {
    std::array<std::uint8_t, 14> values;
};
inline constexpr int OPL_WAVE_SELECT = 13;  // the index of the wave select in OplOperator

// 28 values (low bytes count): values 0..12 of the modulator, values 0..12 of the carrier, then the wave
// selects of the modulator and of the carrier.
struct OplTimbre {
    std::array<std::uint16_t, 28> values;
};

// Finds the chip at `port` (the timer detection) and initialises chip and driver: melodic mode, default
// timbres, no bend, volume 127, bend range 1, wave select on. 1 when the chip is ready, 0 when none answered.
std::uint16_t opl_init(std::uint16_t port);
// Melodic (0) or percussive (non-zero) mode; reloads the default timbres and clears the drum keys.
void opl_set_percussive(std::uint16_t on);
// Loads a timbre into the voice's slots (voices at or above the voice count are ignored).
void opl_set_timbre(std::uint16_t voice, const OplTimbre& timbre);
// Volume 0..127 (larger counts as 127); rewrites the voice's level registers.
void opl_set_volume(std::uint16_t voice, std::uint16_t volume);
// Bend 0..16383 (larger counts as 16383), 8192 = none; rewrites the voice's frequency.
void opl_set_pitch_bend(std::uint16_t voice, std::uint16_t bend);
// The bend range in semitones, clamped to 1..12; used from each voice's next frequency write.
void opl_set_bend_range(std::uint16_t semitones);
// AM depth, vibrato depth and note select flags (0 or non-zero); writes registers BDh and 08h.
void opl_set_global_params(std::uint16_t am_depth, std::uint16_t vibrato_depth, std::uint16_t note_select);
// Enables (non-zero) or disables wave select; the slots' stored waves reach the chip at their next load.
void opl_set_wave_select(std::uint16_t on);
// Starts a note (MIDI key; key 60 sounds at 261.7 Hz) on a melodic voice, or strikes a drum.
void opl_note_on(std::uint16_t voice, std::uint16_t note);
// Stops the voice's note (or releases the drum), whatever note it is.
void opl_note_off(std::uint16_t voice);
// Writes one chip register, with the delays the chip needs between the port accesses.
void opl_write(std::uint16_t reg, std::uint16_t value);

// The driver's arithmetic, for tools that predict what an event changes on the chip. Either context.
// The loudness 0..63 (63 - attenuation) of a volume-scaled slot of loudness `level` at `volume` 0..127.
std::uint16_t opl_scaled_level(std::uint16_t level, std::uint16_t volume);
// The pitch offset of `bend` 0..16383 at `range` semitones, in the driver's sixteenths of a semitone.
int opl_bend_steps(std::uint16_t bend, std::uint16_t range);

// What the driver holds, for tests and tools (read only).
struct OplVoiceState {
    std::uint8_t note;    // note index after the octave shift (MIDI key - 12, at least 0)
    std::uint16_t bend;   // 0..16383
    std::uint8_t key_on;  // 20h while keyed on
    std::uint8_t b0;      // the value last written to the voice's B0h register
};
OplVoiceState opl_voice_state(std::uint16_t voice);  // voices 0..8
std::uint8_t opl_voice_volume(std::uint16_t voice);  // voices 0..10
std::uint16_t opl_bend_range();
std::uint16_t opl_voice_count();                    // 9 melodic, 11 percussive
OplOperator opl_slot_operator(std::uint16_t slot);  // slots 0..17
