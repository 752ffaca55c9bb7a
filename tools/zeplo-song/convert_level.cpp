#include "convert_level.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound/sound_side.h"
#include "sound/mdi.h"

namespace {

constexpr std::size_t CHUNK = 4096;

double to_db(double amplitude) { return 20 * std::log10(std::max(amplitude, 1.0) / 32768.0); }

}  // namespace

SongLevel convert_measure_level(std::span<const std::uint8_t> mdi, double seconds, OplCore core) {
    // The player reads songs from files; each process gets a name of its own.
    const auto path =
        std::filesystem::temp_directory_path() / ("zeplo-song-level-" + std::to_string(::getpid()) + ".mdi");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mdi.data()), static_cast<std::streamsize>(mdi.size()));
    SoundSideOptions options;
    options.virtual_time = true;
    options.core = core;
    pc_sound_open(options, OPL_NATIVE_RATE_HZ, true);
    mdi_init();
    mdi_play(path.string());
    std::array<std::int16_t, CHUNK> chunk{};
    double squares = 0;
    int peak = 0;
    const auto total = static_cast<std::uint64_t>(std::max(seconds, 0.1) * OPL_NATIVE_RATE_HZ);
    for (std::uint64_t done = 0; done < total; done += CHUNK) {
        pc_sound_render(chunk);
        for (const std::int16_t s : chunk) {
            squares += static_cast<double>(s) * s;
            peak = std::max(peak, std::abs(int{s}));
        }
    }
    mdi_stop();
    mdi_shutdown();
    pc_sound_close();
    std::filesystem::remove(path);
    const double blocks = static_cast<double>((total + CHUNK - 1) / CHUNK * CHUNK);
    return {to_db(std::sqrt(squares / blocks)), to_db(peak)};
}
