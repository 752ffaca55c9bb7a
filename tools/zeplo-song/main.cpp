// zeplo-song: one program, one command per song job.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "platform/cli/command_line.h"

namespace {

// One row of the command table; run gets the arguments after the command's name and returns the
// exit status.
struct SongCommand {
    std::string_view name;
    int (*run)(std::span<const std::string_view> args);
    std::string_view usage;
};

// Both usage() and run() walk this table, so a new entry is dispatched and gets its synopsis line
// at once. The longer descriptions in usage() are fixed text and must be extended by hand.
constexpr std::array SONG_COMMANDS{
    SongCommand{"convert", song_command_convert, "convert IN.mid OUT.mdi"},
    SongCommand{"render", song_command_render, "render IN.mdi OUT.wav [--seconds N] [--opl nuked|mame]"},
    SongCommand{"dump", song_command_dump, "dump IN.mdi"},
};

std::string usage() {
    std::string text = "Usage: zeplo-song COMMAND ...\n";
    for (const SongCommand& command : SONG_COMMANDS) {
        text += "  zeplo-song " + std::string(command.usage) + "\n";
    }
    return text + "\n"
                  "convert  a Standard MIDI File into a song for the game's player\n"
                  "render   plays a song through the game's player and FM chip into a WAV file (default 60 seconds)\n"
                  "dump     the song's header, tracks and events\n"
                  "\n"
                  "  -h, --help   this text\n"
                  "  --version    the version\n";
}

// Finds the command by its exact name and hands it the rest of the line; wrong command lines leave
// as exceptions.
int run(CliArgs args) {
    if (args.empty()) {
        throw CliUsageError{"missing command"};
    }
    for (const SongCommand& command : SONG_COMMANDS) {
        if (args[0] == command.name) {
            return command.run(args.subspan(1));
        }
    }
    // Reached when no name matched: "-x" is reported as an unknown option, "play" as an unknown
    // command.
    throw args[0].starts_with("-") ? cli_unknown_option(args[0]) : cli_unknown_command(args[0]);
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo-song", usage()}, argc, argv, run); }
