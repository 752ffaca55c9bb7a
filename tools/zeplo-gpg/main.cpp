// zeplo-gpg: looks into, unpacks, packs and shows picture files.
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/host.h"

namespace {

constexpr std::string_view USAGE =
    "usage: zeplo-gpg info FILE\n"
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
    "host options:\n";

struct Command {
    std::string_view name;
    int (*run)(Args);
};

constexpr std::array<Command, 4> COMMANDS{{
    {"info", gpg_info},
    {"unpack", gpg_unpack},
    {"pack", gpg_pack},
    {"view", gpg_view},
}};

}  // namespace

void gpg_refuse_options(Args args) {
    for (const std::string_view arg : args) {
        if (arg.size() > 1 && arg.front() == '-') {
            throw UsageError{"unknown option " + std::string(arg)};
        }
    }
}

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << USAGE << pc_host_options_help();
        return args.empty() ? 2 : 0;
    }
    try {
        for (const Command& command : COMMANDS) {
            if (command.name == args[0]) {
                return command.run(Args{args}.subspan(1));
            }
        }
        throw UsageError{"unknown command " + std::string(args[0]) + " (try --help)"};
    } catch (const UsageError& error) {
        std::cerr << "zeplo-gpg: " << error.message << '\n';
        return 2;
    } catch (const FileError& error) {
        std::cerr << "zeplo-gpg: " << error.message << '\n';
        return 1;
    }
}
