// The cost of the game's music offline: a minute of a song through each emulator core, and beside it the cost
// of our own part (timer interrupts, sequencer, driver and chip ports; the render loop and the mixing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "platform/devices/files.h"
#include "platform/devices/speaker.h"
#include "platform/sound/sound_side.h"
#include "song_offline.h"
#include "sound/mdi.h"
#include "sound/mdi_file.h"

namespace {

constexpr std::uint64_t SONG_SECONDS = 60;
constexpr std::size_t BLOCK = 1024;         // an audio callback's worth
constexpr const char* SONG = "zeplo4.mdi";  // the busiest of the game's songs

std::vector<std::uint8_t> song_bytes() {
    return pc_files_read(std::filesystem::path(ZEPLO_TEST_DATA_DIR) / SONG, MDI_MAX_SONG_BYTES, FileExtent::whole)
        .bytes;
}

// Everything: timer, sequencer, driver, the emulator rendering every sample, mixing.
void BM_SongMinute(benchmark::State& state, OplCore core) {
    const std::vector<std::uint8_t> song = song_bytes();
    std::vector<std::int16_t> block(BLOCK);
    SoundSideOptions options;
    options.core = core;
    for (auto _ : state) {
        const std::uint16_t result = song_play_offline(song, options, [&block] {
            for (std::uint64_t n = 0; n < SONG_SECONDS * OPL_NATIVE_RATE_HZ; n += BLOCK) {
                pc_sound_render(block);
            }
            benchmark::DoNotOptimize(block.data());
        });
        if (result != MDI_OK) {
            state.SkipWithError("the song does not play");
            break;
        }
    }
    state.SetLabel("60 s of music");
}
BENCHMARK_CAPTURE(BM_SongMinute, nuked, OplCore::nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SongMinute, mame, OplCore::mame)->Unit(benchmark::kMillisecond);

// Our part of the timing and the writes: timer interrupts, the sequencer, the driver and the chip's ports,
// with register writes reaching the emulator but no sample rendered.
void BM_SequencerMinute(benchmark::State& state) {
    const std::vector<std::uint8_t> song = song_bytes();
    SoundSideOptions options;
    options.core = OplCore::mame;
    for (auto _ : state) {
        if (song_play_offline(song, options, [] { pc_sound_advance_to(SONG_SECONDS * 1'000'000); }) != MDI_OK) {
            state.SkipWithError("the song does not play");
            break;
        }
    }
    state.SetLabel("60 s of music");
}
BENCHMARK(BM_SequencerMinute)->Unit(benchmark::kMillisecond);

// Our part of the rendering: the render loop cut at every interrupt, with the speaker mixed in or not, no chip.
void BM_MixingMinute(benchmark::State& state, bool speaker) {
    std::vector<std::int16_t> block(BLOCK);
    for (auto _ : state) {
        SoundSideOptions options;
        options.virtual_time = true;
        pc_sound_open(options, OPL_NATIVE_RATE_HZ, false);
        pc_speaker_set_divisor(1331);
        pc_speaker_set_gate(speaker ? SPEAKER_GATE_TIMER | SPEAKER_GATE_DATA : 0);
        for (std::uint64_t n = 0; n < SONG_SECONDS * OPL_NATIVE_RATE_HZ; n += BLOCK) {
            pc_sound_render(block);
        }
        benchmark::DoNotOptimize(block.data());
        pc_sound_close();
    }
    state.SetLabel("60 s of output");
}
BENCHMARK_CAPTURE(BM_MixingMinute, silent, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MixingMinute, speaker, true)->Unit(benchmark::kMillisecond);

}  // namespace
