#include "smf_reader.h"

#include <cstddef>
#include <optional>

namespace {

// A bounds-checked cursor over the file's bytes; every read past the end turns `failed` on.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    bool failed = false;

    bool at_end() const { return pos >= bytes.size(); }
    std::uint8_t peek() {
        if (at_end()) {
            failed = true;
            return 0;
        }
        return bytes[pos];
    }
    std::uint8_t byte() {
        const std::uint8_t b = peek();
        if (!failed) ++pos;
        return b;
    }
    std::uint32_t be(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 8) | byte();
        return v;
    }
    // Variable-length quantity: at most four bytes of seven bits, most significant first.
    std::uint32_t vlq() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte();
            v = (v << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return v;
        }
        failed = true;
        return v;
    }
    std::span<const std::uint8_t> take(std::uint32_t count) {
        if (count > bytes.size() - pos) {
            failed = true;
            pos = bytes.size();
            return {};
        }
        const auto part = bytes.subspan(pos, count);
        pos += count;
        return part;
    }
};

// Data bytes of the channel messages 8n..En.
constexpr int channel_data_bytes(std::uint8_t status) { return (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2; }

std::optional<std::string> read_track(std::span<const std::uint8_t> chunk, SmfTrack& track) {
    Cursor in{chunk};
    std::uint32_t tick = 0;
    std::uint8_t running = 0;
    while (!in.at_end()) {
        tick += in.vlq();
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
            running = status;
            event.data1 = in.byte() & 0x7Fu;
            if (channel_data_bytes(status) == 2) event.data2 = in.byte() & 0x7Fu;
        } else if (status == 0xF0 || status == 0xF7) {
            in.take(in.vlq());
        } else if (status == 0xFF) {
            event.data1 = in.byte();
            const auto data = in.take(in.vlq());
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
        track.end_tick = tick;
    }
    return std::nullopt;
}

}  // namespace

SmfReadResult smf_read(std::span<const std::uint8_t> bytes) {
    SmfReadResult result;
    Cursor in{bytes};
    if (bytes.size() < 14 || in.be(4) != 0x4D546864u) {  // "MThd"
        result.error = "not a Standard MIDI File";
        return result;
    }
    const std::uint32_t header_length = in.be(4);
    result.song.format = static_cast<std::uint16_t>(in.be(2));
    const std::uint32_t track_count = in.be(2);
    const std::uint32_t division = in.be(2);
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
    while (result.song.tracks.size() < track_count && !in.at_end()) {
        const std::uint32_t id = in.be(4);
        const std::uint32_t length = in.be(4);
        const auto chunk = in.take(length);
        if (in.failed) {
            result.error = "a chunk that runs past the end of the file";
            return result;
        }
        if (id != 0x4D54726Bu) continue;  // not "MTrk": a chunk of some other program
        SmfTrack track;
        if (auto fault = read_track(chunk, track)) {
            result.error = "track " + std::to_string(result.song.tracks.size()) + ": " + *fault;
            return result;
        }
        result.song.tracks.push_back(std::move(track));
    }
    // A header that announces more tracks than the file holds is common enough to forgive.
    if (result.song.tracks.empty()) result.error = "a MIDI file without tracks";
    return result;
}
