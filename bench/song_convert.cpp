// `zeplo-song convert` on the real MIDI files of Debian's music packages (those installed): the largest one's
// conversion (target: 10 s on one core), and each file once with what the fitting lost against the fewest
// losses the player's voices force and the level it landed at. Without the packages there is nothing to run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert.h"

namespace {

constexpr std::array<const char*, 5> MUSIC_DIRECTORIES = {
    "/usr/share/games/openttd/baseset/openmsx", "/usr/share/planetblupi/music", "/usr/share/games/simutrans/music",
    "/usr/share/games/crimson/music", "/usr/share/games/liquidwar/music"};

std::vector<std::filesystem::path> real_midi_files() {
    std::vector<std::filesystem::path> files;
    for (const char* directory : MUSIC_DIRECTORIES) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension == ".mid") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void convert_file(benchmark::State& state, const std::filesystem::path& path) {
    const std::vector<std::uint8_t> midi = read_bytes(path);
    ConvertResult result;
    for (auto _ : state) {
        result = convert_midi(midi);
    }
    if (!result.error.empty()) {
        state.SkipWithError(result.error.c_str());
        return;
    }
    // Whichever mode a conversion takes, it loses at least what that mode's voices force and what the bytes do.
    const int bound = std::max(std::min(result.bound_melodic, result.bound_rhythm), result.bound_size);
    state.counters["notes"] = result.all_notes();
    state.counters["lost"] = result.lost();
    state.counters["stolen"] = result.stolen;
    state.counters["bound"] = bound;
    state.counters["bound_voices"] = std::min(result.bound_melodic, result.bound_rhythm);
    state.counters["bound_size"] = result.bound_size;
    state.counters["rhythm"] = result.percussive ? 1 : 0;
    state.counters["rms_db"] = result.level_db;
    state.counters["peak_db"] = result.peak_db;
    state.counters["mame_peak_db"] = result.mame_peak_db;
    state.counters["seconds"] = result.seconds;
}

// The largest file converted as often as the benchmark wants; every file converted once, with its figures.
const int registered = [] {
    const std::vector<std::filesystem::path> files = real_midi_files();
    if (files.empty()) {
        return 0;
    }
    const auto largest = std::max_element(files.begin(), files.end(), [](const auto& one, const auto& other) {
        return std::filesystem::file_size(one) < std::filesystem::file_size(other);
    });
    const std::string largest_name = "convert_largest/" + largest->stem().string();
    benchmark::RegisterBenchmark(largest_name.c_str(), [path = *largest](benchmark::State& state) {
        convert_file(state, path);
    })->Unit(benchmark::kSecond);
    for (const auto& file : files) {
        const std::string name = "convert_each/" + file.parent_path().filename().string() + "/" + file.stem().string();
        benchmark::RegisterBenchmark(name.c_str(), [file](benchmark::State& state) { convert_file(state, file); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    return static_cast<int>(files.size());
}();

}  // namespace
