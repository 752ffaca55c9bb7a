// zeplo-gpg: looks into, unpacks, packs and shows picture files.
#include <array>
#include <string>

#include "commands.h"
#include "gfx/picture.h"
#include "platform/devices/files.h"
#include "platform/host.h"

namespace {

// Front end of the tool: main hands cli_main the usage text and run, which looks up the first
// argument in COMMANDS and calls that command with the arguments after it. Commands report trouble
// by throwing; run turns a FileError into a printed line and a failure status, while a
// CliUsageError passes on to its caller. Two helpers shared with the command files refuse options
// and turn loader results into errors.
constexpr std::string_view USAGE =
    "Usage: zeplo-gpg info FILE\n"
    "       zeplo-gpg unpack FILE DIR\n"
    "       zeplo-gpg pack [--raw] [--no-palette] OUT.gpg IN.png...\n"
    "       zeplo-gpg view [host options] FILE [N]\n"
    "\n"
    "info     the pictures of FILE: packed or raw, length, palette or not\n"
    "unpack   every picture of FILE to DIR/NAME-NN.png, indexed, with its palette or the built-in one\n"
    "pack     320 x 200 PNGs of at most 256 colours into OUT.gpg, run-length packed unless --raw,\n"
    "         each with its palette unless --no-palette (then pixels are program-palette indices)\n"
    "view     shows picture N (default 0) as the game would; Esc or closing the window ends it\n"
    "\n"
    "  -h, --help   this text\n"
    "  --version    the version\n"
    "\n"
    "host options:\n";

struct Command {
    std::string_view name;
    int (*run)(Args);
};

// A new command needs a row here and its lines in USAGE, which is separate text.
constexpr std::array<Command, 4> COMMANDS{{
    {"info", gpg_info},
    {"unpack", gpg_unpack},
    {"pack", gpg_pack},
    {"view", gpg_view},
}};

}  // namespace

void gpg_refuse_options(Args args) {
    for (const std::string_view arg : args) {
        if (cli_is_option(arg)) {
            throw cli_unknown_option(arg);
        }
    }
}

void gpg_check_picture_file(std::string_view file, std::uint16_t result) {
    if (result == PIC_CANNOT_OPEN) {
        // The fault is asked for without a file name, so no other open should come between the
        // failed one and this call.
        throw FileError{cli_quoted(file) + ": " + pc_files_open_fault()};
    }
    if (result == PIC_BAD_SIGNATURE) {
        throw FileError{cli_quoted(file) + ": not a picture file (no \"Game13h Picture\" signature)"};
    }
}

namespace {

int run(Args args) {
    if (args.empty()) {
        throw CliUsageError{"missing command"};
    }
    try {
        for (const Command& command : COMMANDS) {
            if (command.name == args[0]) {
                return command.run(args.subspan(1));
            }
        }
        // Reached when no name matched. An unknown word that looks like an option is reported as
        // an option, not as a command.
        gpg_refuse_options(args.first(1));
        throw cli_unknown_command(args[0]);
    } catch (const FileError& error) {
        cli_print_error(error.message);
        return CLI_EXIT_FAILURE;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return cli_main({"zeplo-gpg", std::string(USAGE) + std::string(pc_host_options_help())}, argc, argv, run);
}
