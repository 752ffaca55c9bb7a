// The six programs share one command-line convention; each is run with every case of it, and its --help is
// held against its manual page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/cli/command_line.h"
#include "program_run.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* man_page;               // in docs/man
    std::vector<std::string> fault;     // a command line with a file that is missing or cannot be written: status 1
    std::vector<std::string> commands;  // what its usage lists
};

// A script whose screenshot cannot be written: the game's bad file. Each test process has its own, since ctest
// runs the cases side by side and each case writes it afresh.
const std::string SHOT_SCRIPT = ::testing::TempDir() + "cli-unwritable-shot-" + std::to_string(::getpid()) + ".txt";

const std::vector<Program> PROGRAMS{
    {"zeplo", ZEPLO_PROGRAM, "zeplo.6", {"--headless", "--mute", "--script", SHOT_SCRIPT}, {}},
    {"zeplo-gpg", ZEPLO_GPG, "zeplo-gpg.1", {"info", "/nonexistent/none.gpg"}, {"info", "unpack", "pack", "view"}},
    {"zeplo-stages",
     ZEPLO_STAGES,
     "zeplo-stages.1",
     {"dump", "/nonexistent/none.stg"},
     {"build", "dump", "check", "show", "solve", "generate", "import", "export"}},
    {"zeplo-text",
     ZEPLO_TEXT,
     "zeplo-text.1",
     {"screen", "/nonexistent/none.txt", "/nonexistent/out.png"},
     {"render", "screen", "sheet"}},
    {"zeplo-song", ZEPLO_SONG, "zeplo-song.1", {"dump", "/nonexistent/none.mdi"}, {"convert", "render", "dump"}},
    {"zeplo-paint", ZEPLO_PAINT, "zeplo-paint.1", {"/nonexistent/out.gpg"}, {}},
};

std::string text_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramRun run(const Program& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program.path};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

std::string try_help(const Program& program) {
    return "Try '" + std::string(program.name) + " --help' for more information.\n";
}

// The long options a text names: "--opl-log" in --help, "\-\-opl\-log" in a manual page.
std::set<std::string> long_options(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z0-9-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
        options.insert(it->str());
    }
    return options;
}

class CommandLine : public ::testing::TestWithParam<Program> {};

TEST_P(CommandLine, HelpAndVersionGoToStdoutWithStatusZero) {
    const Program& program = GetParam();
    const ProgramRun help = run(program, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: " + std::string(program.name) + " ")) << help.out;
    EXPECT_EQ(help.err, "");
    const ProgramRun short_help = run(program, {"-h"});
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.out, help.out);

    const ProgramRun version = run(program, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(program.name) + " " ZEPLO_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_P(CommandLine, AWrongCommandLineGetsOneLineAndAPointerToHelp) {
    const Program& program = GetParam();
    const std::string name = program.name;
    for (const std::string option : {"--bogus", "-x"}) {
        const ProgramRun wrong = run(program, {option});
        EXPECT_EQ(wrong.status, 2) << option;
        EXPECT_EQ(wrong.out, "") << option;
        EXPECT_EQ(wrong.err, name + ": unknown option '" + option + "'\n" + try_help(program));
    }
    // Options the program has, missing their values or with values it refuses, in the tool's own place.
    const std::vector<std::vector<std::string>> wrong_lines =
        name == "zeplo"          ? std::vector<std::vector<std::string>>{{"--seed"}, {"--data", "/nonexistent"}, {"x"}}
        : name == "zeplo-gpg"    ? std::vector<std::vector<std::string>>{{}, {"squash"}, {"info"}}
        : name == "zeplo-stages" ? std::vector<std::vector<std::string>>{{}, {"squash"}, {"show", "x.stg", "100"}}
        : name == "zeplo-text"   ? std::vector<std::vector<std::string>>{{}, {"squash"}, {"render", "x", "--at", "1"}}
        : name == "zeplo-song"   ? std::vector<std::vector<std::string>>{{}, {"squash"}, {"render", "a", "b", "--opl"}}
                                 : std::vector<std::vector<std::string>>{{}, {"a.gpg", "b.gpg"}, {"a.gpg", "--png"}};
    for (const auto& args : wrong_lines) {
        const ProgramRun wrong = run(program, args);
        const std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(wrong.status, 2) << shown;
        EXPECT_TRUE(wrong.err.starts_with(name + ": ")) << wrong.err;
        EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 2) << wrong.err;
        EXPECT_TRUE(wrong.err.ends_with("\n" + try_help(program))) << wrong.err;
    }
}

TEST_P(CommandLine, AMissingOrBadFileIsStatusOneWithOneLine) {
    const Program& program = GetParam();
    std::ofstream(SHOT_SCRIPT) << "shot /nonexistent/shot.png\n";
    const ProgramRun fault = run(program, program.fault);
    EXPECT_EQ(fault.status, 1);
    EXPECT_EQ(std::count(fault.err.begin(), fault.err.end(), '\n'), 1) << fault.err;
    EXPECT_EQ(fault.err.find("--help"), std::string::npos) << fault.err;
}

TEST_P(CommandLine, TheManualPageRendersCleanlyAndNamesWhatHelpNames) {
    const Program& program = GetParam();
    const std::filesystem::path page = std::filesystem::path(ZEPLO_SOURCE_DIR) / "docs" / "man" / program.man_page;
    const ProgramRun groff = run_program({"groff", "-man", "-ww", "-z", page.string()});
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.err, "") << page;

    const std::string manual = text_of(page);
    const std::string help = run(program, {"--help"}).out;
    EXPECT_EQ(long_options(manual), long_options(help)) << page;
    // Each command of the usage ("Usage: NAME info FILE", "       NAME unpack ...") is a heading of its own, in
    // the same order.
    const std::regex usage_line("(?:Usage:|^ +) *" + std::string(program.name) + " ([a-z]+)",
                                std::regex::ECMAScript | std::regex::multiline);
    std::vector<std::string> commands;
    std::vector<std::size_t> headings;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), usage_line); it != std::sregex_iterator(); ++it) {
        const std::string command = (*it)[1].str();
        commands.push_back(command);
        headings.push_back(manual.find("\n.TP\n.B " + command + "\n"));
        EXPECT_NE(headings.back(), std::string::npos) << page << ": " << command;
    }
    EXPECT_EQ(commands, program.commands);
    EXPECT_TRUE(std::is_sorted(headings.begin(), headings.end())) << page << ": its commands in another order";
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<Program>& param) {
                             return std::regex_replace(param.param.name, std::regex("-"), "_");
                         });

// What the user typed is quoted in one line of a sane length, whatever it holds; a long one keeps both ends.
TEST(CliQuoted, QuotesAtMostEightyBytesOnOneLineKeepingBothEnds) {
    const std::string eighty(80, 'a');
    const std::string ends(38, 'b');
    const std::pair<std::string, std::string> cases[] = {
        {"ymf", "'ymf'"},
        {eighty, "'" + eighty + "'"},
        {ends + "middle of a long word" + std::string(30, 'c') + ends, "'" + ends + "..." + ends + "'"},
        {"0\n", "'0\\n'"},
        {"a\tb\x7f", "'a\\x09b\\x7f'"},
        // A character that would be cut is left out whole at the start, and kept whole at the end.
        {std::string(37, 'a') + "\xED\x95\x9C" + std::string(40, 'c') + "\xED\x95\x9C" + std::string(36, 'd'),
         "'" + std::string(37, 'a') + "...\xED\x95\x9C" + std::string(36, 'd') + "'"},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(cli_quoted(text), quoted);
    }
}

// An argument is an option when it is written as one; a negative number is a value.
TEST(CliIsOption, ADashAloneAndANegativeNumberAreNoOptions) {
    const std::pair<std::string_view, bool> cases[] = {
        {"--first", true}, {"-x", true}, {"-", false}, {"-1", false}, {"-40", false}, {"x", false}, {"", false},
    };
    for (const auto& [arg, option] : cases) {
        EXPECT_EQ(cli_is_option(arg), option) << arg;
    }
}

// An output that cannot be written, a value that names no file and a file name of 128 KiB: each is one line
// that names the program, the file quoted and cut as a value is.
TEST(ProgramMessages, AnOutputThatFailsIsOneLineNamingTheProgramAndTheQuotedFile) {
    const std::string song = ZEPLO_TEST_DATA_DIR "/zeplo0.mdi";
    // As long as one argument may be (128 KiB with its NUL).
    const std::string huge_name = "/nonexistent/" + std::string(128 * 1024 - 14, 'n');
    struct Case {
        std::vector<std::string> argv;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{ZEPLO_SONG, "render", song, "/dev/full", "--seconds", "1"},
         1,
         "zeplo-song: cannot write '/dev/full': No space left on device\n"},
        {{ZEPLO_PAINT, "out.gpg", "--png", "/dev/full"},
         1,
         "zeplo-paint: cannot make the directory '/dev/full': Not a directory\n"},
        {{ZEPLO_PAINT, "out.gpg", "--png", ""},
         2,
         "zeplo-paint: --png needs a directory\nTry 'zeplo-paint --help' for more information.\n"},
        {{ZEPLO_TEXT, "render", "A", "/dev/full"},
         1,
         "zeplo-text: cannot write '/dev/full': No space left on device\n"},
        {{ZEPLO_SONG, "dump", huge_name}, 1, "zeplo-song: " + cli_quoted(huge_name) + ": File name too long\n"},
    };
    const std::filesystem::path folder = ::testing::TempDir() + "cli-outputs-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[1] + " " + c.argv[2]);
        const ProgramRun run = run_program(c.argv, folder);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
