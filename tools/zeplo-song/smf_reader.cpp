/*
 * Turns the bytes of a Standard MIDI File into tracks of events with absolute times, or into one
 * line saying why it cannot. smf_read checks the header, then walks the chunks and gives each
 * track chunk to read_track, which adds up the delta times and resolves running status. Both read
 * through a Cursor whose failed flag stays on once set, so they make several reads in a row and
 * test the flag once afterwards. On an error the song in the result may be partly filled, so the
 * error must be looked at first.
 */
#include "smf_reader.h"

#include <limits>
#include <optional>

#include "sound/mdi_file.h"

namespace {

// A bounds-checked cursor over the file's bytes; every read past the end turns `failed` on. The numbers are
// read with the song format's own readers.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::uint32_t pos = 0;
    bool failed = false;

    bool at_end() const { return pos >= bytes.size(); }
    bool has(std::uint32_t count) {
        // Compares with the bytes left instead of adding count to pos, since that sum could wrap
        // in 32 bits for a huge count from the file. The subtraction relies on pos never passing
        // the end.
        failed = failed || bytes.size() - pos < count;
        return !failed;
    }
    std::uint8_t peek() { return has(1) ? bytes[pos] : 0; }
    std::uint8_t byte() { return has(1) ? bytes[pos++] : 0; }
    std::uint16_t be16() {
        if (!has(2)) return 0;
        pos += 2;
        return mdi_read_be16(bytes, pos - 2);
    }
    std::uint32_t be32() {
        if (!has(4)) return 0;
        pos += 4;
        return mdi_read_be32(bytes, pos - 4);
    }
    std::uint32_t vlq() {
        const auto value = mdi_read_vlq(bytes, pos, static_cast<std::uint32_t>(bytes.size()));
        failed = failed || !value;
        return value.value_or(0);
    }
    std::span<const std::uint8_t> take(std::uint32_t count) {
        if (!has(count)) {
            // Goes to the end on failure, so that a loop waiting for at_end() stops.
            pos = static_cast<std::uint32_t>(bytes.size());
            return {};
        }
        pos += count;
        return bytes.subspan(pos - count, count);
    }
};

std::optional<std::string> read_track(std::span<const std::uint8_t> chunk, SmfTrack& track) {
    Cursor in{chunk};
    std::uint32_t tick = 0;
    std::uint8_t running = 0;
    while (!in.at_end()) {
        tick += in.vlq();
        // Only peeks, because under running status this byte is already the first data byte. After
        // 90h 3Ch 40h, a delta time and then 3Eh 40h make a second note on: 3Eh has no high bit,
        // stays unread here and becomes data1.
        std::uint8_t status = in.peek();
        if (status & 0x80u) {
            in.byte();
        } else if (running != 0) {
            status = running;
        } else {
            return "a data byte without a status byte";
        }
        SmfEvent event{tick, status, 0, 0, {}};
        if (status < 0xF0) {
            // Only channel messages set the running status; meta and system-exclusive events leave
            // it as it was.
            running = status;
            event.data1 = in.byte() & 0x7Fu;
            if (mdi_channel_data_bytes(status) == 2) event.data2 = in.byte() & 0x7Fu;
        } else if (status == 0xF0 || status == 0xF7) {
            // The content is skipped by its length, but the event is still added below with its
            // status and time.
            in.take(in.vlq());
        } else if (status == 0xFF) {
            event.data1 = in.byte();
            const auto data = in.take(in.vlq());
            // End of track returns before the push, so it sets end_tick without becoming an event;
            // bytes after it in the chunk are ignored.
            if (event.data1 == 0x2F) {
                track.end_tick = tick;
                return in.failed ? std::optional<std::string>("a track that runs past its chunk") : std::nullopt;
            }
            event.meta.assign(data.begin(), data.end());
        } else {
            return "an unknown status byte";
        }
        if (in.failed) return "a track that runs past its chunk";
        track.events.push_back(std::move(event));
        // Kept up to date with each event, which gives a track without an end-of-track event the
        // time of its last one.
        track.end_tick = tick;
    }
    return std::nullopt;
}

}  // namespace

SmfReadResult smf_read(std::span<const std::uint8_t> bytes) {
    SmfReadResult result;
    // Cursor positions are 32-bit, so a larger file could not be addressed.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        result.error = "a file too large to be a MIDI file";
        return result;
    }
    Cursor in{bytes};
    if (bytes.size() < 14 || in.be32() != 0x4D546864u) {  // "MThd"
        result.error = "not a Standard MIDI File";
        return result;
    }
    const std::uint32_t header_length = in.be32();
    result.song.format = in.be16();
    const std::uint32_t track_count = in.be16();
    const std::uint32_t division = in.be16();
    // Bytes of a longer header are skipped. The test for less than 6 must come first, or the
    // unsigned subtraction would wrap.
    if (header_length < 6 || in.take(header_length - 6).size() != header_length - 6) {
        result.error = "a MIDI header of a wrong length";
        return result;
    }
    if (result.song.format > 1) {
        result.error = "MIDI format " + std::to_string(result.song.format) + " (only formats 0 and 1 are converted)";
        return result;
    }
    if (division & 0x8000u) {
        result.error = "a time-code (SMPTE) division, not ticks per quarter note";
        return result;
    }
    if (division == 0) {
        result.error = "a division of 0 ticks per quarter note";
        return result;
    }
    result.song.division = static_cast<std::uint16_t>(division);
    // Chunks of other kinds do not count towards track_count, and whatever follows the last
    // announced track is not read.
    while (result.song.tracks.size() < track_count && !in.at_end()) {
        const std::uint32_t id = in.be32();
        const std::uint32_t length = in.be32();
        const auto chunk = in.take(length);
        if (in.failed) {
            result.error = "a chunk that runs past the end of the file";
            return result;
        }
        if (id != 0x4D54726Bu) continue;  // not "MTrk": a chunk of some other program
        SmfTrack track;
        if (auto fault = read_track(chunk, track)) {
            // The bad track is not in the list yet, so the size is its number, counted from 0 over
            // track chunks only.
            result.error = "track " + std::to_string(result.song.tracks.size()) + ": " + *fault;
            return result;
        }
        result.song.tracks.push_back(std::move(track));
    }
    // A header that announces more tracks than the file holds is common enough to forgive.
    if (result.song.tracks.empty()) result.error = "a MIDI file without tracks";
    return result;
}
