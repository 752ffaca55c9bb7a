// `zeplo-song convert IN.mid OUT.mdi`: the command-line face of the MIDI converter.
#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "platform/formats/output_file.h"

// Returns 0 once the song is written and 1 when the input, the conversion or the output fails; a
// wrong argument count throws before any file is touched. Lost notes are only reported, so a
// thinned song still returns 0.
int song_command_convert(std::span<const std::string_view> args) {
    if (args.size() != 2) {
        throw CliUsageError{"convert takes IN.mid and OUT.mdi"};
    }
    const std::string in_name(args[0]);
    const std::string out_name(args[1]);
    // MIDI files have no size limit of their own; a song for the game is far smaller than this.
    constexpr std::size_t MAX_MIDI_BYTES = std::size_t{16} << 20;
    const FileRead read = pc_files_read(in_name, MAX_MIDI_BYTES, FileExtent::whole);
    const std::string in = cli_quoted(in_name);
    if (!read.ok()) {
        cli_print_error(in + ": " + read.fault);
        return 1;
    }
    if (read.longer) {
        cli_print_error(in + ": longer than 16 MiB; not a MIDI file for a song");
        return 1;
    }
    const ConvertResult result = convert_midi(read.bytes);
    if (!result.error.empty()) {
        cli_print_error(in + ": " + result.error);
        return 1;
    }
    std::string message;
    // Written before the reports below, so a failed write prints its own message and nothing about
    // losses.
    if (!pc_output_write_file(out_name, result.mdi, message)) {
        cli_print_error(message);
        return 1;
    }
    if (!result.steps.empty()) {
        std::string steps;
        for (const std::string& step : result.steps) {
            steps += (steps.empty() ? "" : "; ") + step;
        }
        cli_print_error(in + ": to fit the player's 64000 bytes: " + steps);
    }
    for (const LeftOutPart& part : result.left_out) {
        // Channels are kept as 0..15 and shown as 1..16, so a stored 9 prints as channel 10.
        std::fprintf(stderr, "zeplo-song: %s: MIDI channel %d left out (program %d, %d notes)\n", in_name.c_str(),
                     part.channel + 1, part.program, part.notes);
    }
    // Stolen notes were played and are already in notes, so they add nothing here: 950 played, 30
    // crowded and 20 dropped read " of 1000 notes ".
    const std::string of = " of " + std::to_string(result.all_notes()) + " notes ";
    if (result.stolen > 0) {
        cli_print_error(in + ": " + std::to_string(result.stolen) + of + "cut short for want of a free voice");
    }
    if (result.crowded > 0) {
        cli_print_error(in + ": " + std::to_string(result.crowded) + of +
                        "left out for want of a voice, each the note that would have sounded longest");
    }
    if (result.dropped > 0) {
        cli_print_error(in + ": " + std::to_string(result.dropped) + of + "left out to fit");
    }
    // The bound is that of the mode the song was written in. Dropped notes count as lost too, so
    // this can print a bound of 0.
    if (result.lost() > 0) {
        std::fprintf(stderr, "zeplo-song: %s: the player's voices force at least %d in %s mode\n", in_name.c_str(),
                     result.percussive ? result.bound_rhythm : result.bound_melodic,
                     result.percussive ? "rhythm" : "melodic");
    }
    // Printed whether or not notes were lost to voices, since the size bound does not depend on
    // the mode.
    if (result.bound_size > 0) {
        std::fprintf(stderr, "zeplo-song: %s: the player's 64000 bytes force at least %d out\n", in_name.c_str(),
                     result.bound_size);
    }
    return 0;
}
