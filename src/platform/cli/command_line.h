#pragma once
// What every program of the project does with its command line, the GNU way: --help or -h prints the usage on
// stdout, --version prints "NAME VERSION", both with exit status 0; a wrong command line gets one line naming
// the mistake and a pointer to --help on stderr, with exit status 2. A file that is missing or bad is the
// program's own to report, with exit status 1. Main line only.
#include <span>
#include <string>
#include <string_view>

inline constexpr int CLI_EXIT_FAILURE = 1;  // a file that is missing or bad, or work that failed
inline constexpr int CLI_EXIT_USAGE = 2;    // the command line is wrong

using CliArgs = std::span<const std::string_view>;

// A wrong command line: thrown by a program's own parsing, caught by cli_main. One line, without the
// program's name ("unknown option '--x'").
struct CliUsageError {
    std::string message;
};

struct CliProgram {
    std::string_view name;  // as the user types it: "zeplo-gpg"
    std::string help;       // the --help text, ending with a line feed
};

// Runs `run` with the arguments after the program's name, unless one of them is --help, -h or --version:
// those are answered at once. A CliUsageError thrown by `run` is reported; the result is run's exit status,
// or 0 for --help and --version, or CLI_EXIT_USAGE.
int cli_main(const CliProgram& program, int argc, char** argv, int (*run)(CliArgs args));

// One line on stderr: "NAME: message", NAME being the program that cli_main runs ("zeplo-song"), or the
// message alone before cli_main runs (in tests). The rooms below the programs print their lines with it (a
// capture that cannot be written, a song the player refuses), so that every line names its program.
void cli_print_error(std::string_view message);

// The project's version, as --version prints it after the name.
std::string_view cli_version();

// `text` in single quotes, as messages quote what the user typed or a file's name: whole up to 80 bytes, else its
// first and last 38 or so bytes around "...", with a line end shown as \n and other control characters as \xNN.
std::string cli_quoted(std::string_view text);
// True when `arg` is written as an option: it begins with '-' and is more than "-", and it is no negative number
// ("-1" is a value, which the option or command that takes it judges).
bool cli_is_option(std::string_view arg);
// The messages for an argument that looks like an option but is none, and for a word that is no command.
CliUsageError cli_unknown_option(std::string_view arg);
CliUsageError cli_unknown_command(std::string_view arg);
