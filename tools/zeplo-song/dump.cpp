// zeplo-song dump: the header, the tracks and every event with its absolute time, read with the player's
// own song reader.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "commands.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "sound/mdi_file.h"

namespace {

// The first bytes of a song file, as many as the player looks at: one past its 64,000 tells a longer file.
std::optional<std::vector<std::uint8_t>> read_song_bytes(std::string_view file) {
    // The extra byte is what lets mdi_loaded_part tell a file of exactly the limit from a longer
    // one without reading the rest.
    FileRead read = pc_files_read(std::string(file), MDI_MAX_SONG_BYTES + 1, FileExtent::prefix);
    if (!read.ok()) {
        cli_print_error(cli_quoted(file) + ": " + read.fault);
        return std::nullopt;
    }
    // The bytes are a member of read, which a return does not move by itself; without std::move
    // the whole buffer would be copied.
    return std::move(read.bytes);
}

// Finishes the line that song_command_dump began with time and offset. m.data is the offset of the
// first data byte in the song, not a pointer.
void print_channel(MdiBytes song, const MdiMessage& m) {
    static constexpr std::array<const char*, 7> NAMES{"note-off", "note-on",          "key-pressure", "control",
                                                      "program",  "channel-pressure", "pitch-bend"};
    // Bits 4 to 6 of the status pick the name: 93h gives 1, note-on, on channel 3. A status of F0h
    // or above would give 7, past the end of the seven names, so only channel messages may come
    // here.
    const int type = (m.status >> 4) & 7;
    const int channel = m.status & 0x0F;
    std::printf("%s ch %d", NAMES[type], channel);
    if (type == 6) {
        // The low seven bits come first in the file: data bytes 00h 40h give 64 * 128 + 0 = 8192,
        // the centre of the range.
        std::printf(" bend %d", song[m.data + 1] * 128 + song[m.data]);
    } else {
        for (std::uint32_t i = 0; i < m.length; ++i) {
            std::printf(" %d", song[m.data + i]);
        }
    }
    std::printf("%s\n", channel > 10 ? " (ignored: channels 11..15)" : "");
}

void print_meta(MdiBytes song, const MdiMessage& m, std::uint16_t division) {
    switch (m.meta_type) {
    case MDI_META_END_OF_TRACK: std::printf("end of track\n"); return;
    case MDI_META_TEMPO: {
        // Three bytes, highest first: 07h A1h 20h gives 500,000 us, which at a division of 120
        // prints as 240.0 ticks a second.
        const std::uint32_t tempo = std::uint32_t{song[m.data]} << 16 | mdi_read_be16(song, m.data + 1);
        std::printf("tempo %" PRIu32 " us per quarter note", tempo);
        if (division != 0) {
            std::printf(" (%.1f ticks a second)", 1e6 * division / tempo);
        }
        std::printf("\n");
        return;
    }
    // Leaves only this switch; sequencer-specific events are told apart by their AdLib code below.
    case MDI_META_SEQUENCER: break;
    default: std::printf("meta %02Xh, %" PRIu32 " bytes (skipped)\n", m.meta_type, m.length); return;
    }
    // Steps over the three prefix bytes 00h 00h 3Fh and the two bytes of the code. The offset
    // means something only in the AdLib cases; the default case does not use it.
    const std::uint32_t data = m.data + 5;
    switch (m.adlib_code) {
    case MDI_ADLIB_TIMBRE:
        std::printf("AdLib timbre for voice %d:", song[data]);
        // Starts at 1 because byte 0 of the data is the voice, printed just above.
        for (std::size_t i = 1; i <= MDI_TIMBRE_BYTES; ++i) {
            std::printf(" %d", song[data + i]);
        }
        std::printf("\n");
        return;
    case MDI_ADLIB_RHYTHM: std::printf("AdLib rhythm mode %s\n", song[data] ? "percussive" : "melodic"); return;
    case MDI_ADLIB_BEND_RANGE: std::printf("AdLib pitch-bend range %d semitones\n", song[data]); return;
    default: std::printf("sequencer-specific, %" PRIu32 " bytes (skipped)\n", m.length); return;
    }
}

}  // namespace

// Judges the part the player would load but returns all the bytes that were read, so a song over
// the limit comes back with its extra byte. Every failure has had its line on stderr by the time
// nothing is returned.
std::optional<std::vector<std::uint8_t>> song_load_checked(std::string_view file) {
    auto read = read_song_bytes(file);
    if (!read) {
        return std::nullopt;
    }
    const MdiLoadedPart loaded = mdi_loaded_part(*read);
    if (const auto fault = mdi_check_song(loaded.song, loaded.cut)) {
        mdi_report_fault(file, *fault);
        return std::nullopt;
    }
    return read;
}

int song_command_dump(std::span<const std::string_view> args) {
    if (args.size() != 1) {
        throw CliUsageError{"dump takes IN.mdi"};
    }
    if (cli_is_option(args[0])) {
        throw cli_unknown_option(args[0]);
    }
    const std::string_view file = args[0];
    const auto read = read_song_bytes(file);
    if (!read) {
        return 1;
    }
    const auto [song, cut] = mdi_loaded_part(*read);
    MdiFault fault{};
    // Only the layout is checked before printing, not the whole song as in song_load_checked, so a
    // song with a bad event is still shown up to that event.
    const auto layout = mdi_read_layout(song, fault, cut);
    if (!layout) {
        mdi_report_fault(file, fault);
        return 1;
    }
    if (cut) {
        std::printf("%.*s: longer than the player loads: its first %" PRIu32 " bytes play\n",
                    static_cast<int>(file.size()), file.data(), MDI_MAX_SONG_BYTES);
    }
    std::printf("%.*s: %zu bytes, %d tracks, division %d ticks per quarter note\n", static_cast<int>(file.size()),
                file.data(), song.size(), layout->track_count, layout->division);
    for (std::uint16_t t = 0; t < layout->track_count; ++t) {
        const MdiTrackChunk track = layout->tracks[t];
        std::printf("track %d: events at offset %" PRIu32 ", %" PRIu32 " bytes\n", t, track.begin,
                    track.end - track.begin);
        // Each track gets a cursor of its own with time 0, so the times printed are absolute
        // within the track and not carried over from the one before.
        MdiTrackCursor cursor{track.begin, 0, 0};
        for (;;) {
            const auto m = mdi_read_track_event(song, track, cursor, fault);
            // Running out of bytes is no fault when the cut itself caused it: the file was longer
            // than the limit, this track reaches the end of the loaded part, and the fault is a
            // lack of bytes. If one of these does not hold, the fault is reported below and ends
            // the dump with status 1.
            if (!m && cut && track.end == song.size() && fault.short_of_bytes) {
                std::printf("  (the player's limit of %" PRIu32 " bytes ends the track here)\n", MDI_MAX_SONG_BYTES);
                break;
            }
            if (!m) {
                mdi_report_fault(file, fault);
                return 1;
            }
            std::printf("  %10" PRIu32 "  @%-6" PRIu32 " ", cursor.time, m->at);
            switch (m->kind) {
            case MdiKind::channel: print_channel(song, *m); break;
            case MdiKind::sysex: std::printf("system exclusive, %" PRIu32 " bytes (skipped)\n", m->length); break;
            case MdiKind::meta: print_meta(song, *m, layout->division); break;
            }
            // Tested outside the switch, where break leaves the event loop; the breaks in the
            // cases leave only the switch.
            if (mdi_is_end_of_track(*m)) {
                break;
            }
        }
    }
    return 0;
}
