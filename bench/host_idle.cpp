// The window host's CPU use over 10 s with nothing changing on the screen, measured from the process's own
// CPU time (all threads). Run it with a display, e.g. `xvfb-run -a zeplo_bench_host_idle`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "platform/devices/clock.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host.h"

namespace {

constexpr std::uint64_t IDLE_US = 10'000'000;

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

enum class Idle { waits, polls };

// A program that shows a picture and then either sleeps in long waits or polls the mouse and the keyboard in
// a loop as the game's main loop does.
void BM_WindowIdle(benchmark::State& state) {
    const auto idle = static_cast<Idle>(state.range(0));
    HostOptions options;
    options.mute = state.range(1) == 0;
    pc_host_start(options);
    pc_video_set_mode(VideoMode::mode13);
    pc_video_frame()[VIDEO_FRAME_BYTES / 2] = 15;
    pc_dac_set_write_index(15);
    for (int i = 0; i < 3; ++i) {
        pc_dac_write(0x3F);
    }
    pc_clock_wait_us(200'000);
    for (auto _ : state) {
        const double cpu_before = process_cpu_seconds();
        const std::uint64_t start = pc_clock_now_us();
        long passes = 0;
        while (pc_clock_now_us() - start < IDLE_US) {
            if (idle == Idle::waits) {
                pc_clock_wait_us(250'000);
            } else {
                benchmark::DoNotOptimize(pc_mouse_state());
                benchmark::DoNotOptimize(pc_kbd_key_waiting());
            }
            ++passes;
        }
        const double seconds = static_cast<double>(pc_clock_now_us() - start) / 1e6;
        state.counters["cpu_percent"] = (process_cpu_seconds() - cpu_before) / seconds * 100.0;
        state.counters["passes_per_s"] = static_cast<double>(passes) / seconds;
    }
    pc_host_stop();
}
BENCHMARK(BM_WindowIdle)
    ->ArgNames({"polls", "audio"})
    ->Args({static_cast<int>(Idle::waits), 0})
    ->Args({static_cast<int>(Idle::polls), 0})
    ->Args({static_cast<int>(Idle::polls), 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
