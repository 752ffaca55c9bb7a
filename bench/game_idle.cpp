// The window host's CPU use while the game idles on the play screen, with music and with --mute: the
// program runs from start-up into play mode (a script passes the two waits), then nothing happens for 10 s;
// a second thread reads the process's CPU time (all threads) at the start and the end of those 10 s.
// Run it with a display, e.g. `xvfb-run -a zeplo_bench_game_idle`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game/options.h"
#include "game/program.h"

namespace {

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_GameIdleOnPlayScreen(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "zeplo-bench-idle";
    std::filesystem::create_directories(dir);
    const auto script = dir / "script.txt";
    std::ofstream(script) << "wait 1000\nkey Enter\nwait 300\nkey Enter\nwait 500\nmove 200 100\nwait 14000\n";
    GameOptions options;
    options.host.script = script;
    options.host.data_dir = ZEPLO_TEST_DATA_DIR;
    options.host.mute = state.range(0) == 0;
    options.seed = 1;
    for (auto _ : state) {
        double cpu = 0.0;
        std::thread sampler([&cpu] {
            std::this_thread::sleep_for(std::chrono::seconds(4));
            const double before = process_cpu_seconds();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            cpu = process_cpu_seconds() - before;
        });
        const int status = game_run(options);
        sampler.join();
        if (status != 0) {
            state.SkipWithError("the session failed");
            break;
        }
        state.counters["cpu_percent"] = cpu / 10.0 * 100.0;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameIdleOnPlayScreen)->ArgName("music")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
