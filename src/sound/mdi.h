#pragma once
// The MDI music player: songs in the MDI format (a Standard MIDI File whose channels 0..10 are the OPL2
// driver's voices, with AdLib events for timbres, rhythm mode and bend range) play in the background, paced
// by the timer service, and repeat from their beginning until stopped. Main line, except mdi_tick.
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::uint16_t MDI_OK = 0;         // loaded and started (also: nothing done while sound is off)
inline constexpr std::uint16_t MDI_NOT_READY = 1;  // after mdi_shutdown: the timer hook is gone
inline constexpr std::uint16_t MDI_NO_FILE = 2;    // the file cannot be opened; sound stays off from now on
inline constexpr std::uint16_t MDI_NO_MEMORY = 3;  // no memory for the song
inline constexpr std::uint16_t MDI_BAD_SONG = 4;   // not a song of this format: refused, nothing plays

// Finds the chip and hooks the timer; does nothing once the hook is installed. Without a chip the music stays
// off and nothing is hooked.
void mdi_init();
// Loads the song file (the data directory, the case of the name ignored; at most 64,000 bytes) and starts it.
// A file that is not a song of this format gets one line on stderr naming it. Returns one of the results above.
std::uint16_t mdi_play(std::string_view name);
// Starts a song from the bytes of a song file, as mdi_play does from the file itself and through the same
// check: the player keeps a copy of the first 64,000 bytes. A refused song is not reported (the caller knows
// where its bytes came from). Returns one of the results above, never MDI_NO_FILE.
std::uint16_t mdi_play_bytes(std::span<const std::uint8_t> file);
// Stops the song, silences channels 0..10, puts the timer back at its base rate and releases the song.
void mdi_stop();
// Silences channels 0..10 and removes the timer hook.
void mdi_shutdown();
// The sequencer, called by the timer service when its count-down runs out: dispatches the events that are
// due and returns the interrupts until the next call (1..65,535). Interrupt context.
std::uint16_t mdi_tick();

// For tests and tools (read only): whether a song plays, whether one is loaded (playing, or over and about to
// start again), and whether the music is on at all.
bool mdi_is_playing();
bool mdi_is_loaded();
bool mdi_is_sound_on();
