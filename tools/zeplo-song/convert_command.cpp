// `zeplo-song convert IN.mid OUT.mdi`: the command-line face of the MIDI converter.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "platform/formats/output_file.h"

int song_command_convert(std::span<const std::string_view> args) {
    if (args.size() != 2) {
        throw CliUsageError{"convert takes IN.mid and OUT.mdi"};
    }
    const std::string in_name(args[0]);
    const std::string out_name(args[1]);
    // MIDI files have no size limit of their own; a song for the game is far smaller than this.
    constexpr std::size_t MAX_MIDI_BYTES = std::size_t{16} << 20;
    const auto read = pc_files_read_prefix(in_name, MAX_MIDI_BYTES);
    if (!read) {
        std::fprintf(stderr, "zeplo-song: cannot open %s: %s\n", in_name.c_str(), std::strerror(errno));
        return 1;
    }
    if (read->longer) {
        std::fprintf(stderr, "zeplo-song: %s: longer than 16 MiB; not a MIDI file for a song\n", in_name.c_str());
        return 1;
    }
    const ConvertResult result = convert_midi(read->bytes);
    if (!result.error.empty()) {
        std::fprintf(stderr, "zeplo-song: %s: %s\n", in_name.c_str(), result.error.c_str());
        return 1;
    }
    std::string message;
    if (!pc_output_write_file(out_name, result.mdi, message)) {
        std::fprintf(stderr, "zeplo-song: %s\n", message.c_str());
        return 1;
    }
    if (!result.steps.empty()) {
        std::string steps;
        for (const std::string& step : result.steps) {
            steps += (steps.empty() ? "" : "; ") + step;
        }
        std::fprintf(stderr, "zeplo-song: %s: to fit the player's 64000 bytes: %s\n", in_name.c_str(), steps.c_str());
    }
    for (const LeftOutPart& part : result.left_out) {
        std::fprintf(stderr, "zeplo-song: %s: MIDI channel %d left out (program %d, %d notes)\n", in_name.c_str(),
                     part.channel + 1, part.program, part.notes);
    }
    if (result.stolen > 0) {
        std::fprintf(stderr, "zeplo-song: %s: %d of %d notes cut short for want of a free voice\n", in_name.c_str(),
                     result.stolen, result.notes + result.dropped);
    }
    if (result.dropped > 0) {
        std::fprintf(stderr, "zeplo-song: %s: %d of %d notes left out to fit\n", in_name.c_str(), result.dropped,
                     result.notes + result.dropped);
    }
    if (result.stolen + result.dropped > 0) {
        std::fprintf(stderr, "zeplo-song: %s: the player's voices force at least %d in %s mode\n", in_name.c_str(),
                     result.percussive ? result.bound_rhythm : result.bound_melodic,
                     result.percussive ? "rhythm" : "melodic");
    }
    return 0;
}
