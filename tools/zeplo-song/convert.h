#pragma once
// `zeplo-song convert`: a Standard MIDI File becomes an MDI song that the game's player plays the way the MIDI
// file sounds. The player drives voice n from channel n and takes a note's velocity as its voice's volume, so
// notes are given voices of their own here, instruments become timbre events, percussion goes to the chip's
// rhythm voices, and the channels' volume, expression and bends are folded into each voice.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A part of the MIDI file that the song leaves out whole.
struct LeftOutPart {
    int channel = 0;  // 0..15
    int program = 0;  // the General MIDI program of its first note
    int notes = 0;
};

struct ConvertResult {
    std::vector<std::uint8_t> mdi;  // the song file, empty on an error
    std::string error;              // empty on success, else one line saying why the file cannot be converted
    bool percussive = false;        // the song uses the rhythm voices (General MIDI percussion on channel 10)
    int notes = 0;                  // notes played (melodic and percussion)
    int stolen = 0;                 // notes cut short because every voice was busy
    int crowded = 0;                // notes left out because every voice was busy with notes that end sooner
    int dropped = 0;                // notes left out so that the song fits
    // The fewest notes any conversion must cut or leave out for want of voices: with the percussion on melodic
    // voices, and on the rhythm voices (the same as the first for a song without percussion).
    int bound_melodic = 0;
    int bound_rhythm = 0;
    // The fewest notes any conversion must leave out to fit the player's 64,000 bytes, in either mode.
    int bound_size = 0;
    std::vector<LeftOutPart> left_out;  // the parts left out whole, channel by channel
    std::vector<std::string> steps;     // what the song needed to fit the player's size, in order; empty if nothing
    double seconds = 0;                 // one pass of the song
    double gain_db = 0;                 // how far the song was moved to the game's level
    double level_db = 0;                // dBFS RMS over a pass with the game's default emulator core (Nuked)
    double peak_db = 0;                 // dBFS of the peak with that core
    double mame_peak_db = 0;            // dBFS of the peak with the MAME core

    int lost() const { return stolen + crowded + dropped; }      // notes cut short or left out
    int all_notes() const { return notes + crowded + dropped; }  // notes of the MIDI file
};

// Converts the bytes of a MIDI file (format 0 or 1, ticks per quarter note) into the bytes of an MDI song of at
// most 64,000 bytes. Percussion goes to the rhythm voices, or to the 9 melodic voices where their voices force
// fewer losses. A song too rich for the player's size is made to fit by steps that cost more and more of its
// sound (one timbre per drum, thinner bends, fewer timbre changes, fixed voices per part, then parts thinned
// and left out); only a file that is not MIDI is refused. The song is then played, measured and moved to the
// level the game's songs share on the default core (about -20 dBFS RMS, peaks well below full scale with
// either core), which takes over the sound side meanwhile.
struct ConvertOptions {
    // Measure the song and move it to the game's level; without, the velocities stay as folded and the sound
    // side is left alone.
    bool set_level = true;
};

ConvertResult convert_midi(std::span<const std::uint8_t> midi, const ConvertOptions& options = {});
