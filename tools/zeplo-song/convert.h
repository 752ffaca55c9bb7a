#pragma once
// `zeplo-song convert`: a Standard MIDI File becomes an MDI song that the game's player plays the way the MIDI
// file sounds. The player drives voice n from channel n and takes a note's velocity as its voice's volume, so
// notes are given voices of their own here, instruments become timbre events, percussion goes to the chip's
// rhythm voices, and the channels' volume, expression and bends are folded into each voice.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ConvertResult {
    std::vector<std::uint8_t> mdi;  // the song file, empty on an error
    std::string error;              // empty on success, else one line saying why the file cannot be converted
    bool percussive = false;        // the song uses the rhythm voices (General MIDI percussion on channel 10)
    int notes = 0;                  // notes played (melodic and percussion)
    int stolen = 0;                 // notes cut short because every melodic voice was busy
};

// Converts the bytes of a MIDI file (format 0 or 1, ticks per quarter note) into the bytes of an MDI song of at
// most 64,000 bytes. Each percussion key brings its own timbre to its rhythm voice; when the song would not fit
// so, each rhythm voice keeps the timbre of the key struck most on it.
ConvertResult convert_midi(std::span<const std::uint8_t> midi);
