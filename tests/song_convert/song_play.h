#pragma once
// Plays a song from its bytes through the game's player, timer service and FM chip, as the headless host runs
// them, and returns what was heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/sound_side.h"
#include "song_offline.h"
#include "sound/mdi.h"

// The level of a stretch of samples, dBFS RMS.
inline double rms_db(std::span<const std::int16_t> samples) {
    double squares = 0;
    for (const std::int16_t s : samples) squares += static_cast<double>(s) * s;
    return 10 * std::log10(std::max(squares / static_cast<double>(samples.size()), 1.0) / (32768.0 * 32768.0));
}

// Whether any sample reaches full scale.
inline bool clips(std::span<const std::int16_t> samples) {
    return std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 32767 || s == -32768; });
}

struct PlayedSong {
    std::uint16_t result = 0;           // mdi_play_bytes's
    bool playing = false;               // still playing (or restarted) at the end
    std::vector<std::int16_t> samples;  // mono, OPL_NATIVE_RATE_HZ; silence when the player refused the song
};

// `song` is the bytes of a song file.
inline PlayedSong play_song(std::span<const std::uint8_t> song, double seconds, OplCore core = OplCore::nuked) {
    PlayedSong played;
    played.samples.resize(static_cast<std::size_t>(seconds * OPL_NATIVE_RATE_HZ));
    SoundSideOptions options;
    options.core = core;
    played.result = song_play_offline(song, options, [&played] {
        pc_sound_render(played.samples);
        played.playing = mdi_is_playing();
    });
    return played;
}
