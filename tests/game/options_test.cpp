// The program's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/options.h"
#include "platform/cli/command_line.h"
#include "program_run.h"

namespace {

GameOptions parse(std::vector<std::string_view> args) { return game_parse_options(args); }

// Runs the program with the arguments; its exit status and what it wrote (stdout, then stderr).
std::pair<int, std::string> run_game(std::vector<std::string> args) {
    args.insert(args.begin(), ZEPLO_PROGRAM);
    const ProgramRun run = run_program(args);
    return {run.status, run.out + run.err};
}

}  // namespace

TEST(GameOptions, TakesItsOwnAndTheHostOptions) {
    const GameOptions o =
        parse({"--seed", "65535", "--data", ZEPLO_TEST_DATA_DIR, "--headless", "--scale", "3", "--mute"});
    EXPECT_EQ(o.seed, 65535);
    EXPECT_EQ(o.host.data_dir, std::filesystem::path(ZEPLO_TEST_DATA_DIR));
    EXPECT_TRUE(o.host.headless);
    EXPECT_EQ(o.host.scale, 3);
    EXPECT_TRUE(o.host.mute);
    EXPECT_FALSE(parse({}).seed.has_value());
    EXPECT_EQ(parse({"--seed=7", "--data=" ZEPLO_SOURCE_DIR}).seed, 7);
    EXPECT_EQ(parse({"--data=" ZEPLO_SOURCE_DIR}).host.data_dir, std::filesystem::path(ZEPLO_SOURCE_DIR));
}

TEST(GameOptions, RefusesUnknownOptionsAndMissingOrBadValues) {
    const std::vector<std::vector<std::string_view>> bad{
        {"--bogus"},
        {"--seed"},
        {"--seed", "x"},
        {"--seed", "65536"},
        {"--seed", "-1"},
        {"--seed="},
        {"--seedling"},
        {"--data"},
        {"--scale"},
        {"stray"},
        // A data directory that is not there, or is a file: the game would run on a garbled screen.
        {"--data", ZEPLO_TEST_DATA_DIR "/none"},
        {"--data", ZEPLO_TEST_DATA_DIR "/zeplo.stg"},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(parse(args), CliUsageError) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

TEST(GameProgram, AnswersVersionAndHelpAndRefusesBadOptionsWithOneLine) {
    const auto [version_status, version] = run_game({"--version"});
    EXPECT_EQ(version_status, 0);
    EXPECT_EQ(version.rfind("zeplo ", 0), 0u) << version;

    const auto [help_status, help] = run_game({"--help"});
    EXPECT_EQ(help_status, 0);
    EXPECT_NE(help.find("--seed"), std::string::npos);
    // The options every host takes under their own heading, as zeplo-gpg has them.
    EXPECT_NE(help.find("\n\nhost options:\n  --headless "), std::string::npos) << help;

    const std::vector<std::vector<std::string>> wrong_lines{
        {"--bogus"}, {"--seed"}, {"--data"}, {"--seed", "nine"}, {"--data", "/nonexistent"}};
    for (const auto& args : wrong_lines) {
        const auto [status, out] = run_game(args);
        EXPECT_EQ(status, 2) << args[0];
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << args[0] << ": " << out;
        EXPECT_TRUE(out.ends_with("\nTry 'zeplo --help' for more information.\n")) << args[0] << ": " << out;
    }
}

TEST(GameProgram, RunsAScriptHeadlessAndShutsDownWhenItEnds) {
    const auto dir = std::filesystem::temp_directory_path() / ("zeplo-program-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << "wait 1000\nkey Enter\nwait 300\nkey Enter\nwait 500\nshot "
                                      << (dir / "play.png").string() << "\nwait 100\n";
    const auto [status, out] = run_game(
        {"--headless", "--seed", "1", "--data", ZEPLO_TEST_DATA_DIR, "--script", (dir / "script.txt").string()});
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "play.png"));
    std::filesystem::remove_all(dir);
}

// A display that does not answer is named in the one line, whether none is set or a set one is gone. Without
// XDG_RUNTIME_DIR the program tries X alone. Leak checks are off for it: libdbus, which SDL's video start loads,
// keeps 1 KiB to the end of any window run, and under LeakSanitizer that would be a second line.
TEST(GameProgram, ADisplayThatIsNotThereIsNamedInOneLine) {
    const std::pair<const char*, std::string> cases[] = {
        {"DISPLAY=:349", "zeplo: cannot open the window: no display answers at DISPLAY=':349' (--headless runs "
                         "without one)\n"},
        {"DISPLAY=", "zeplo: cannot open the window: no display (DISPLAY is not set; --headless runs without one)\n"},
    };
    for (const auto& [display, line] : cases) {
        const ProgramRun run =
            run_program({"env", "-u", "SDL_VIDEODRIVER", "-u", "XDG_RUNTIME_DIR", "-u", "WAYLAND_DISPLAY",
                         "ASAN_OPTIONS=detect_leaks=0", display, ZEPLO_PROGRAM, "--mute"});
        EXPECT_EQ(run.status, 1) << display;
        EXPECT_EQ(run.err, line);
    }
}

// A script that cannot be one ends the run before it starts, as a bad option does.
TEST(GameProgram, AScriptThatIsNoScriptIsAUsageErrorOfOneLine) {
    const std::string directory = std::filesystem::temp_directory_path().string();
    for (const std::string& script : {directory, std::string("/dev/zero")}) {
        const auto [status, out] = run_game({"--headless", "--script", script});
        EXPECT_EQ(status, 2) << script;
        EXPECT_EQ(out.rfind("zeplo: " + cli_quoted(script) + ": ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

// Every file the program writes for its user is checked: a failure says so in one line while the game plays on,
// and the run ends with status 1.
TEST(GameProgram, AnOutputThatCannotBeWrittenSaysSoAndTheRunGoesOnToStatusOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("zeplo-output-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "script.txt").string();
    const std::string later = (dir / "later.png").string();
    struct Output {
        std::vector<std::string> options;
        const char* script;  // before the final shot
    };
    const Output outputs[] = {{{"--wav", "/dev/full"}, ""},
                              {{"--opl-log", "/dev/full"}, ""},
                              {{"--gif", "/dev/full"}, ""},
                              {{}, "shot /dev/full\n"},
                              {{}, "dump /dev/full\n"}};
    for (const Output& output : outputs) {
        std::filesystem::remove(later);
        std::ofstream(script) << "wait 500\n" << output.script << "wait 1500\nshot " << later << "\n";
        std::vector<std::string> args{"--headless", "--seed", "1", "--data", ZEPLO_TEST_DATA_DIR, "--script", script};
        args.insert(args.end(), output.options.begin(), output.options.end());
        const auto [status, out] = run_game(args);
        const std::string shown = output.options.empty() ? output.script : output.options[0];
        EXPECT_EQ(status, 1) << shown << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(out.rfind("zeplo: ", 0), 0u) << out;
        EXPECT_NE(out.find("cannot write '/dev/full': No space left on device"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(later)) << shown;
    }
    std::filesystem::remove_all(dir);
}

// A GIF is created before the game starts: one that cannot be stops the program at once.
TEST(GameProgram, AGifThatCannotBeCreatedStopsTheProgramWithOneLineAndStatusOne) {
    const auto [status, out] =
        run_game({"--headless", "--data", ZEPLO_TEST_DATA_DIR, "--gif", "/nonexistent/zeplo/run.gif"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "zeplo: cannot write '/nonexistent/zeplo/run.gif': No such file or directory\n");
}
