#pragma once
// Helpers for the host tests: a script written to a file of its own, and a host that is stopped at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

// The files the running test named; HostTest removes them afterwards.
inline std::vector<std::filesystem::path> g_test_files;

// A file in the temporary directory named after the running test and process, so tests and whole test runs
// may run side by side.
inline std::filesystem::path test_file(std::string_view suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    g_test_files.push_back(std::filesystem::temp_directory_path() /
                           ("zeplo_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                            std::to_string(getpid()) + std::string(suffix)));
    return g_test_files.back();
}

inline std::filesystem::path write_script(std::string_view text) {
    const auto path = test_file(".script");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Stops the host whatever the test does. The window host runs under SDL's dummy drivers, as ctest sets them,
// also when the tests run by hand.
class HostTest : public ::testing::Test {
protected:
    HostTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override {
        pc_host_stop();
        for (const auto& file : g_test_files) {
            std::filesystem::remove(file);
        }
        g_test_files.clear();
    }

    void start_headless(std::string_view script) {
        HostOptions options;
        options.headless = true;
        options.mute = true;
        options.script = write_script(script);
        pc_host_start(options);
    }
};
