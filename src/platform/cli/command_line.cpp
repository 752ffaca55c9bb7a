#include "platform/cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void print(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

std::string_view g_program_name;

}  // namespace

int cli_main(const CliProgram& program, int argc, char** argv, int (*run)(CliArgs args)) {
    g_program_name = program.name;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Anywhere on the line, as getopt finds them; help wins over the version.
    if (std::any_of(args.begin(), args.end(), [](std::string_view arg) { return arg == "--help" || arg == "-h"; })) {
        print(stdout, program.help);
        return 0;
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        print(stdout, std::string(program.name) + " " + std::string(cli_version()) + "\n");
        return 0;
    }
    try {
        return run(args);
    } catch (const CliUsageError& error) {
        const std::string name(program.name);
        print(stderr, name + ": " + error.message + "\nTry '" + name + " --help' for more information.\n");
        return CLI_EXIT_USAGE;
    }
}

void cli_print_error(std::string_view message) {
    // One write, so that lines of two threads (the audio side's capture, the main line) never interleave.
    print(stderr,
          (g_program_name.empty() ? std::string() : std::string(g_program_name) + ": ") + std::string(message) + "\n");
}

std::string_view cli_version() { return ZEPLO_VERSION; }

namespace {

// Never half of a UTF-8 character: moves `at` back to the start of the character it falls in.
std::size_t character_start(std::string_view text, std::size_t at) {
    while (at < text.size() && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::string escaped(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            constexpr std::string_view HEX = "0123456789abcdef";
            shown += {'\\', 'x', HEX[byte >> 4], HEX[byte & 0xF]};
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

std::string cli_quoted(std::string_view text) {
    // A line on stderr stays one line of a sane length: what the user typed may be a whole file's worth, line ends
    // and all. A long one keeps its start and its end, where a file's name is.
    constexpr std::size_t MAX_QUOTED = 80;
    constexpr std::size_t KEPT_EACH_END = 38;
    if (text.size() <= MAX_QUOTED) return "'" + escaped(text) + "'";
    const std::size_t head = character_start(text, KEPT_EACH_END);
    const std::size_t tail = character_start(text, text.size() - KEPT_EACH_END);
    return "'" + escaped(text.substr(0, head)) + "..." + escaped(text.substr(tail)) + "'";
}

bool cli_is_option(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

CliUsageError cli_unknown_option(std::string_view arg) { return {"unknown option " + cli_quoted(arg)}; }

CliUsageError cli_unknown_command(std::string_view arg) { return {"unknown command " + cli_quoted(arg)}; }
