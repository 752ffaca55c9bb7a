#pragma once
// How loud a converted song plays: one pass rendered through the game's player, timer service and FM chip
// with one of the emulator cores, as the headless host runs them. It takes over the sound side while it runs,
// so it is for tools, never for a running game.
#include <cstdint>
#include <span>

#include "platform/sound/opl_emulator.h"

struct SongLevel {
    double rms_db;   // dBFS over the pass
    double peak_db;  // dBFS of the loudest sample
};

SongLevel convert_measure_level(std::span<const std::uint8_t> mdi, double seconds, OplCore core);
