/*
 * Renders a song offline in fixed chunks, keeping only a running sum of squares and the peak, then
 * turns both into dBFS.
 */
#include "convert_level.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "song_offline.h"

namespace {

constexpr std::size_t CHUNK = 4096;

// Amplitudes below 1 count as 1, so silence reads about -90.3 dB, not minus infinity.
double to_db(double amplitude) { return 20 * std::log10(std::max(amplitude, 1.0) / 32768.0); }

}  // namespace

SongLevel convert_measure_level(std::span<const std::uint8_t> mdi, double seconds, OplCore core) {
    SoundSideOptions options;
    options.core = core;
    std::array<std::int16_t, CHUNK> chunk{};
    double squares = 0;
    int peak = 0;
    const auto total = static_cast<std::uint64_t>(std::max(seconds, 0.1) * OPL_NATIVE_RATE_HZ);
    song_play_offline(mdi, options, [&] {
        for (std::uint64_t done = 0; done < total; done += CHUNK) {
            pc_sound_render(chunk);
            for (const std::int16_t sample : chunk) {
                squares += static_cast<double>(sample) * sample;
                peak = std::max(peak, std::abs(int{sample}));
            }
        }
    });
    // Whole chunks are rendered, so the mean divides by the rounded-up count: 5000 samples become
    // 8192.
    const double blocks = static_cast<double>((total + CHUNK - 1) / CHUNK * CHUNK);
    return {to_db(std::sqrt(squares / blocks)), to_db(peak)};
}
