// zeplo-song: one program, one command per song job.
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

struct SongCommand {
    std::string_view name;
    int (*run)(std::span<const std::string_view> args);
    std::string_view usage;
};

constexpr std::array SONG_COMMANDS{
    SongCommand{"render", song_command_render, "render IN.mdi OUT.wav [--seconds N] [--opl nuked|mame]"},
    SongCommand{"dump", song_command_dump, "dump IN.mdi"},
    SongCommand{"convert", song_command_convert, "convert IN.mid OUT.mdi"},
};

// The usage on `out`: stdout when asked for with --help (exit status 0), else stderr (2).
int usage(std::FILE* out) {
    std::fputs("usage: zeplo-song COMMAND ...\n", out);
    for (const SongCommand& command : SONG_COMMANDS) {
        std::fprintf(out, "  zeplo-song %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
    }
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usage(stderr);
    }
    if (args[0] == "--help") {
        return usage(stdout);
    }
    for (const SongCommand& command : SONG_COMMANDS) {
        if (args[0] == command.name) {
            return command.run(std::span(args).subspan(1));
        }
    }
    std::fprintf(stderr, "zeplo-song: unknown command '%.*s'\n", static_cast<int>(args[0].size()), args[0].data());
    return usage(stderr);
}
