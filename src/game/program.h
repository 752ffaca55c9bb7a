#pragma once
// The program's frame: start-up up to the play screen, and the shut-down. Main line only.
#include <cstdint>

#include "game/options.h"

// Graphics mode, the off-screen page, the mouse, the music, the transparent colour, the generator seeded
// with `seed`, the title screen, the stage file, the title picture and its wait, the play screen and the
// sprites cut from it. Every module starts from its own init first, so a run starts clean.
void game_startup(std::uint16_t seed);
// The music stopped and its timer hook removed, the mouse shut down, the pages freed, text mode.
void game_shutdown();

// The whole program after its options: starts the host, runs start-up, play mode and shut-down, stops the
// host. The host's HostQuit (window closed, script ended) ends play wherever it stands and still runs the
// shut-down. The seed is --seed, else the low 16 bits of the time of day in seconds. Returns the exit status:
// 0, or 2 after one line on stderr for a bad script or a stage pack (--stages) that cannot be played, or 1
// when an output (a capture, --wav, --opl-log) could not be written: each failure says so in one line while
// the game plays on.
int game_run(const GameOptions& options);
