// The program's command line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/options.h"

namespace {

GameOptions parse(std::vector<std::string_view> args) { return game_parse_options(args); }

// Runs the program with the arguments; its exit status and what it wrote (stdout and stderr together).
std::pair<int, std::string> run_program(const std::string& args) {
    const std::string command = std::string(ZEPLO_PROGRAM) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
}

}  // namespace

TEST(GameOptions, TakesItsOwnAndTheHostOptions) {
    const GameOptions o = parse({"--seed", "65535", "--data", "/tmp/d", "--headless", "--scale", "3", "--mute"});
    EXPECT_EQ(o.seed, 65535);
    EXPECT_EQ(o.host.data_dir, std::filesystem::path("/tmp/d"));
    EXPECT_TRUE(o.host.headless);
    EXPECT_EQ(o.host.scale, 3);
    EXPECT_TRUE(o.host.mute);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_FALSE(parse({}).seed.has_value());
    EXPECT_EQ(parse({"--seed=7", "--data=/tmp/e"}).seed, 7);
    EXPECT_EQ(parse({"--data=/tmp/e"}).host.data_dir, std::filesystem::path("/tmp/e"));
}

TEST(GameOptions, RefusesUnknownOptionsAndMissingOrBadValues) {
    const std::vector<std::vector<std::string_view>> bad{
        {"--bogus"}, {"--seed"},     {"--seed", "x"}, {"--seed", "65536"}, {"--seed", "-1"},
        {"--seed="}, {"--seedling"}, {"--data"},      {"--scale"},         {"stray"},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(parse(args), GameOptionError) << args[0];
    }
}

TEST(GameOptions, DefaultDataDirectoryIsTheFirstThatHoldsGameData) {
    const auto root = std::filesystem::temp_directory_path() / ("zeplo-options-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    for (const char* d : {"cwd", "build", "installed"}) std::filesystem::create_directories(root / d);
    EXPECT_EQ(game_default_data_dir(root / "cwd", root / "build", root / "installed"), root / "installed");
    std::ofstream(root / "build" / "zeplo.gpg") << "x";
    EXPECT_EQ(game_default_data_dir(root / "cwd", root / "build", root / "installed"), root / "build");
    std::ofstream(root / "cwd" / "ZEPLO.STG") << "x";  // found whatever its case
    EXPECT_EQ(game_default_data_dir(root / "cwd", root / "build", root / "installed"), root / "cwd");
    std::filesystem::remove_all(root);
}

TEST(GameProgram, AnswersVersionAndHelpAndRefusesBadOptionsWithOneLine) {
    const auto [version_status, version] = run_program("--version");
    EXPECT_EQ(version_status, 0);
    EXPECT_EQ(version.rfind("zeplo ", 0), 0u) << version;

    const auto [help_status, help] = run_program("--help");
    EXPECT_EQ(help_status, 0);
    EXPECT_NE(help.find("--seed"), std::string::npos);
    EXPECT_NE(help.find("--headless"), std::string::npos);

    for (const char* args : {"--bogus", "--seed", "--data", "--seed nine"}) {
        const auto [status, out] = run_program(args);
        EXPECT_EQ(status, 2) << args;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
    }
}

TEST(GameProgram, RunsAScriptHeadlessAndShutsDownWhenItEnds) {
    const auto dir = std::filesystem::temp_directory_path() / ("zeplo-program-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << "wait 1000\nkey Enter\nwait 300\nkey Enter\nwait 500\nshot "
                                      << (dir / "play.png").string() << "\nwait 100\n";
    const auto [status, out] = run_program("--headless --seed 1 --data " + std::string(ZEPLO_TEST_DATA_DIR) +
                                           " --script " + (dir / "script.txt").string());
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "play.png"));
    std::filesystem::remove_all(dir);
}
