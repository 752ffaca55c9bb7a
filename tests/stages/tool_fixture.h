#pragma once
// Runs zeplo-stages from the command line, as a user does, in a fresh directory of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "program_run.h"

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("tool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    using Run = ProgramRun;

    // Runs the tool with the arguments and collects what it prints.
    static Run run(std::vector<std::string> args) {
        args.insert(args.begin(), ZEPLO_STAGES_TOOL);
        return run_program(args);
    }

    static std::string text(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::filesystem::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string path(const std::string& name) const { return (directory_ / name).string(); }
    // The file as the tool names it in a message: quoted, and cut as a value is.
    std::string named(const std::string& name) const { return cli_quoted(path(name)); }

    // Dumps the stage file, builds the text again and compares the bytes.
    void expect_round_trip(const std::string& stage_file) const {
        const Run dumped = run({"dump", stage_file});
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        write(path("dumped.txt"), dumped.out);
        const Run built = run({"build", path("dumped.txt"), path("again.stg")});
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(text(path("again.stg")), text(stage_file));
    }

    std::filesystem::path directory_;
};
