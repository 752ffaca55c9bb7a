#pragma once
// Plays a song offline: from its bytes, through the game's player, timer service and FM chip, on a sound side
// of its own in virtual time, as the headless host runs them. The one way the song tool, its converter, the
// tests, the benchmarks and the fuzz target play songs. It takes over the sound side while it runs, so it is
// never for a running game.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/sound/sound_side.h"

// Opens the sound side with `options` (always clocked by virtual time, from 0) and an FM chip, starts the song
// from the bytes of its file (mdi_play_bytes) and, when the player took it, calls `while_playing`, which moves
// time on (pc_sound_render, pc_sound_advance_to) and looks at the player. Then stops the song, shuts the player
// down and closes the sound side, captures and all. Returns mdi_play_bytes's result. Throws what pc_sound_open
// throws.
std::uint16_t song_play_offline(std::span<const std::uint8_t> song, SoundSideOptions options,
                                const std::function<void()>& while_playing);
