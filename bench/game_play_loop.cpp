// A headless session of 10,000 play-loop passes. Each pass asks the mouse driver once and polls the keyboard
// once, and the headless host lets 1 ms of machine time pass for each, so 20 s of play are 10,000 passes;
// the pointer moves across the board every 100 ms so that the cursor is redrawn as in real play.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/options.h"
#include "game/program.h"

namespace {

constexpr int PASSES = 10'000;
constexpr int MS_PER_PASS = 2;

void BM_PlayLoopPasses(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "zeplo-bench-play";
    std::filesystem::create_directories(dir);
    const auto script = dir / "script.txt";
    {
        std::ofstream out(script);
        out << "wait 1000\nkey Enter\nwait 300\nkey Enter\nwait 500\n";
        for (int t = 0; t < PASSES * MS_PER_PASS; t += 100) {
            out << "move " << 90 + (t / 100) % 170 << " " << 10 + (t / 100) % 150 << "\nwait 100\n";
        }
        out << "key Esc\nwait 100\n";
    }
    GameOptions options;
    options.host.headless = true;
    options.host.script = script;
    options.host.data_dir = ZEPLO_TEST_DATA_DIR;
    options.seed = 1;
    for (auto _ : state) {
        if (game_run(options) != 0) {
            state.SkipWithError("the session failed");
            break;
        }
    }
    state.counters["passes"] = PASSES;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayLoopPasses)->Unit(benchmark::kMillisecond);

}  // namespace
