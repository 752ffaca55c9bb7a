// One frame through the colour table: the conversion alone, and converted and presented by the window host
// (under whatever SDL video driver the environment picks; SDL_VIDEODRIVER=dummy needs no display).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/devices/clock.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/video.h"
#include "platform/host.h"

namespace {

void fill_test_picture() {
    pc_video_set_mode(VideoMode::mode13);
    pc_dac_set_write_index(0);
    for (int i = 0; i < 256; ++i) {
        pc_dac_write(static_cast<std::uint8_t>(i >> 2));
        pc_dac_write(static_cast<std::uint8_t>(i * 3));
        pc_dac_write(static_cast<std::uint8_t>(63 - (i >> 2)));
    }
    const auto frame = pc_video_frame();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(i % VIDEO_WIDTH + i / VIDEO_WIDTH);
    }
}

void BM_ConvertFrame(benchmark::State& state) {
    fill_test_picture();
    std::vector<std::uint32_t> texture(VIDEO_FRAME_BYTES);
    for (auto _ : state) {
        pc_video_convert_frame(pc_video_frame(), pc_video_visible_palette(), texture.data(), VIDEO_WIDTH * 4);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFrame);

// Each iteration changes every pixel and waits one display refresh, in which the host presents the frame
// once. Wall time is the refresh; CPU time (of every thread, the renderer's too) is what a frame costs.
void BM_PresentFrame(benchmark::State& state) {
    HostOptions options;
    options.mute = true;
    options.scale = 3;
    pc_host_start(options);
    fill_test_picture();
    pc_machine_pump();
    const auto frame = pc_video_frame();
    std::uint8_t shift = 0;
    for (auto _ : state) {
        ++shift;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<std::uint8_t>(i % VIDEO_WIDTH + i / VIDEO_WIDTH + shift);
        }
        pc_clock_wait_us(1'000'000 / 60);
    }
    pc_host_stop();
}
BENCHMARK(BM_PresentFrame)->Iterations(120)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
