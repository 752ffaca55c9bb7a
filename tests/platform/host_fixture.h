#pragma once
// Helpers for the host tests: a script written to a file of its own, and a host that is stopped at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/host.h"

// A file in the temporary directory named after the running test, so tests may run side by side.
inline std::filesystem::path test_file(std::string_view suffix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path() /
           ("zeplo_" + std::string(info->test_suite_name()) + "_" + info->name() + std::string(suffix));
}

inline std::filesystem::path write_script(std::string_view text)
{
    const auto path = test_file(".script");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Stops the host whatever the test does. The window host runs under SDL's dummy drivers, as ctest sets them,
// also when the tests run by hand.
class HostTest : public ::testing::Test {
protected:
    HostTest()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override { pc_host_stop(); }

    void start_headless(std::string_view script)
    {
        HostOptions options;
        options.headless = true;
        options.mute = true;
        options.script = write_script(script);
        pc_host_start(options);
    }
};
