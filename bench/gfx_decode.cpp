// Decoding a full-screen run-length packed picture: from memory, and loaded from a picture file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

// The test card: large single-colour swatches, mostly repeat runs.
std::vector<std::uint8_t> testcard() {
    std::vector<std::uint8_t> frame(PAGE_SIZE);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::size_t x = i % SCREEN_WIDTH;
        const std::size_t y = i / SCREEN_WIDTH;
        frame[i] = static_cast<std::uint8_t>(
            (y < 4 || y >= 196 || x % 20 == 19 || (y - 4) % 12 == 11) ? 0 : (y - 4) / 12 * 16 + x / 20);
    }
    return frame;
}

// Noise: hardly two equal neighbours, so nearly everything is literal runs, the slowest case.
std::vector<std::uint8_t> noise() {
    std::vector<std::uint8_t> frame(PAGE_SIZE);
    std::uint32_t state = 12345;
    for (std::uint8_t& pixel : frame) {
        state = state * 1'103'515'245u + 12'345u;
        pixel = static_cast<std::uint8_t>(state >> 16);
    }
    return frame;
}

void unpack(benchmark::State& state, const std::vector<std::uint8_t>& frame) {
    gfx_init();
    const std::vector<std::uint8_t> packed =
        gfx_pack_picture(std::span<const std::uint8_t, PAGE_SIZE>{frame.data(), PAGE_SIZE});
    for (auto _ : state) {
        gfx_unpack_picture(packed, 0);
        benchmark::DoNotOptimize(gfx_page_address(0).data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PAGE_SIZE);
    state.counters["packed_bytes"] = static_cast<double>(packed.size());
}

void BM_UnpackTestcard(benchmark::State& state) { unpack(state, testcard()); }
void BM_UnpackNoise(benchmark::State& state) { unpack(state, noise()); }

// The loader as the game calls it: open, header, palette to the colour table, read and decode.
void BM_LoadTestcardFile(benchmark::State& state) {
    gfx_init();
    const std::string file = std::string(ZEPLO_TEST_DATA_DIR) + "/testcard.gpg";
    if (gfx_load_picture(file, 0) != PIC_OK) {
        state.SkipWithError("testcard.gpg is missing: build zeplo_data first");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gfx_load_picture(file, 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PAGE_SIZE);
}

}  // namespace

BENCHMARK(BM_UnpackTestcard);
BENCHMARK(BM_UnpackNoise);
BENCHMARK(BM_LoadTestcardFile);
