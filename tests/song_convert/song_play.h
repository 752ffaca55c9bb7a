#pragma once
// Plays a song through the game's player, timer service and FM chip, as the headless host runs them, and
// returns what was heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sound/sound_side.h"
#include "sound/mdi.h"

struct PlayedSong {
    std::uint16_t result = 0;           // mdi_play's
    bool playing = false;               // still playing (or restarted) at the end
    std::vector<std::int16_t> samples;  // mono, OPL_NATIVE_RATE_HZ
};

// `file` is a name in the data directory or a path with a directory part.
inline PlayedSong play_song(const std::filesystem::path& file, double seconds) {
    PlayedSong played;
    SoundSideOptions options;
    options.virtual_time = true;
    pc_sound_open(options, OPL_NATIVE_RATE_HZ, true);
    mdi_init();
    played.result = mdi_play(file.string());
    played.samples.resize(static_cast<std::size_t>(seconds * OPL_NATIVE_RATE_HZ));
    pc_sound_render(played.samples);
    played.playing = mdi_is_playing();
    mdi_stop();
    mdi_shutdown();
    pc_sound_close();
    return played;
}
