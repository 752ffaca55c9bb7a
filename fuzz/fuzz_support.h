#pragma once
// What the fuzz targets share: the input as a file for loaders that open files by name, and a check that stops
// the run with a line saying which promise was broken.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include <unistd.h>

// The loaders open files by name, so each input goes to a file of this process's own, rewritten every time.
inline std::filesystem::path fuzz_input_file(std::span<const std::uint8_t> bytes, std::string_view name = "input") {
    static const std::filesystem::path directory = [] {
        auto made = std::filesystem::temp_directory_path() / ("zeplo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    const std::filesystem::path file = directory / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

inline std::string_view fuzz_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A broken promise is a finding: libFuzzer keeps the input that caused it.
inline void fuzz_check(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}
