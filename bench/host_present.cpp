// One frame through the colour table: the conversion alone, and changed frames presented by the window host
// (under whatever SDL video driver the environment picks; SDL_VIDEODRIVER=dummy needs no display).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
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

// Each iteration changes the frame and waits one display refresh, in which the host presents it once. Wall
// time is the refresh; CPU time (of every thread, the X server's not included) is what a frame costs. The
// argument is the window scale; with a display (`xvfb-run -a`) it is the real path.
void present_each_refresh(benchmark::State& state, void (*change)(std::span<std::uint8_t, VIDEO_FRAME_BYTES>, int)) {
    HostOptions options;
    options.mute = true;
    options.scale = static_cast<int>(state.range(0));
    pc_host_start(options);
    fill_test_picture();
    pc_clock_wait_us(100'000);
    int step = 0;
    for (auto _ : state) {
        change(pc_video_frame(), ++step);
        pc_clock_wait_us(1'000'000 / 60);
    }
    pc_host_stop();
}

// Each present benchmark at window scales 1, 3 and 6, over two seconds of refreshes.
void at_three_scales(benchmark::internal::Benchmark* b) {
    b->ArgName("scale")->Arg(1)->Arg(3)->Arg(6)->Iterations(120)->MeasureProcessCPUTime()->Unit(
        benchmark::kMicrosecond);
}

// Every pixel changes.
void BM_PresentWholeFrame(benchmark::State& state) {
    present_each_refresh(state, [](std::span<std::uint8_t, VIDEO_FRAME_BYTES> frame, int step) {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<std::uint8_t>(i % VIDEO_WIDTH + i / VIDEO_WIDTH + step);
        }
    });
}
BENCHMARK(BM_PresentWholeFrame)->Apply(at_three_scales);

// A 10 x 10 block moves by two pixels, as the game's cursor does under a moving pointer.
void BM_PresentMovingCursor(benchmark::State& state) {
    present_each_refresh(state, [](std::span<std::uint8_t, VIDEO_FRAME_BYTES> frame, int step) {
        // The block's top-left pixel at step s: along a diagonal, over and over.
        const auto at = [](int s) { return static_cast<std::size_t>(50 + s % 70 * 2) * (VIDEO_WIDTH + 1); };
        for (std::size_t row = 0; row < 10; ++row) {
            std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(at(step - 1) + row * VIDEO_WIDTH), 10, 0);
            std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(at(step) + row * VIDEO_WIDTH), 10, 15);
        }
    });
}
BENCHMARK(BM_PresentMovingCursor)->Apply(at_three_scales);

}  // namespace
