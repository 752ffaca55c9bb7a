/*
 * Builds MIDI messages as bytes with absolute ticks, then lays them out as a format 1 file. The
 * message builders come first; their results, in time order, go to the writer, which sorts them
 * into one track per voice, with voice -1 in the first track, and fills long gaps with empty
 * events. Only when a track is written do ticks become delta times and repeated status bytes fall
 * away.
 */
#include "convert_mdi.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

constexpr std::uint32_t MAX_DELTA = 0xFFFF;

void put_be(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Splits off seven bits at a time from the low end and writes the groups highest first, with the
// top bit set on all but the last: 200 becomes 0x81 0x48. Five groups hold any 32-bit value, and
// zero still gives one byte.
void put_vlq(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7Fu;
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(groups[--count] | 0x80u);
    }
    out.push_back(groups[0]);
}

SongMessage meta(std::uint32_t tick, std::uint8_t type, std::span<const std::uint8_t> data) {
    SongMessage message{tick, {0xFF, type}};
    put_vlq(message.bytes, static_cast<std::uint32_t>(data.size()));
    message.bytes.insert(message.bytes.end(), data.begin(), data.end());
    return message;
}

// One track chunk: the messages with running status where it saves bytes, then the end of track.
void write_track(std::vector<std::uint8_t>& file, std::span<const SongMessage* const> messages,
                 std::uint32_t end_tick) {
    // Built apart from the file because the chunk's length has to be written ahead of its
    // contents.
    std::vector<std::uint8_t> track;
    std::uint32_t now = 0;
    std::uint8_t running = 0;
    for (const SongMessage* message : messages) {
        assert(message->tick >= now);
        put_vlq(track, message->tick - now);
        now = message->tick;
        const std::uint8_t status = message->bytes.front();
        // After 90 3C 40, a message 90 3C 00 is stored as 3C 00. A meta event leaves 0xFF in
        // running, so the next channel message writes its status in full.
        const bool reuse = status < 0xF0 && status == running;
        track.insert(track.end(), message->bytes.begin() + (reuse ? 1 : 0), message->bytes.end());
        running = status;
    }
    // end_tick must not lie before the last message, or this unsigned difference wraps.
    put_vlq(track, end_tick - now);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put_be(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
}

}  // namespace

SongMessage convert_channel_message(std::uint32_t tick, std::uint8_t status, std::uint8_t voice, std::uint8_t data1,
                                    std::uint8_t data2) {
    assert(status >= 0x80 && status < 0xF0 && voice < 16);
    SongMessage message{
        tick, {static_cast<std::uint8_t>((status & 0xF0u) | voice), static_cast<std::uint8_t>(data1 & 0x7Fu)}, voice};
    // Program change and channel pressure have one data byte; under running status a second would
    // be read as another message.
    if ((status >> 4) != 0xC && (status >> 4) != 0xD) {
        message.bytes.push_back(data2 & 0x7Fu);
    }
    return message;
}

SongMessage convert_tempo_message(std::uint32_t tick, std::uint32_t us_per_quarter) {
    // The tempo is 24 bits, highest byte first: 500000 is written as 07 A1 20.
    const std::uint8_t data[3] = {static_cast<std::uint8_t>(us_per_quarter >> 16),
                                  static_cast<std::uint8_t>(us_per_quarter >> 8),
                                  static_cast<std::uint8_t>(us_per_quarter)};
    return meta(tick, 0x51, data);
}

SongMessage convert_adlib_message(std::uint32_t tick, std::uint16_t code, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> payload = {0x00, 0x00, 0x3F, static_cast<std::uint8_t>(code >> 8),
                                         static_cast<std::uint8_t>(code)};
    payload.insert(payload.end(), data.begin(), data.end());
    return meta(tick, 0x7F, payload);
}

SongMessage convert_empty_message(std::uint32_t tick) { return meta(tick, 0x01, {}); }

SongMessage convert_timbre_message(std::uint32_t tick, std::uint8_t voice,
                                   const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& timbre) {
    std::array<std::uint8_t, 1 + MDI_TIMBRE_BYTES> data{voice};
    std::copy(timbre.begin(), timbre.end(), data.begin() + 1);
    SongMessage message = convert_adlib_message(tick, MDI_ADLIB_TIMBRE, data);
    // Puts the event on its voice's own track, where it keeps its order among that voice's notes.
    message.voice = voice;
    return message;
}

std::vector<std::uint8_t> convert_write_mdi(std::uint16_t division, std::span<const SongMessage> messages,
                                            std::uint32_t end_tick) {
    constexpr int VOICE_TRACKS = 11;
    std::array<std::vector<const SongMessage*>, 1 + VOICE_TRACKS> tracks;
    for (const SongMessage& message : messages) {
        assert(message.voice >= -1 && message.voice < VOICE_TRACKS);
        tracks[static_cast<std::size_t>(message.voice + 1)].push_back(&message);
        end_tick = std::max(end_tick, message.tick);
    }
    // The player's count to its next event is 16 bits wide, whichever track that event is on. The messages
    // come in time order.
    std::vector<SongMessage> pauses;
    std::uint32_t last = 0;
    auto pause_until = [&](std::uint32_t tick) {
        // A gap of 150000 ticks gets empty events 65535 and 131070 ticks in, leaving 18930; a gap
        // of exactly 65535 needs none.
        for (std::uint32_t at = last + MAX_DELTA; at < tick; at += MAX_DELTA) {
            pauses.push_back(convert_empty_message(at));
        }
        last = tick;
    };
    for (const SongMessage& message : messages) {
        assert(message.tick >= last);
        pause_until(message.tick);
    }
    pause_until(end_tick);
    std::vector<const SongMessage*>& own = tracks.front();
    for (const SongMessage& pause : pauses) {
        // Pointers are taken only now that pauses is complete, since its growth could move the
        // elements.
        own.push_back(&pause);
    }
    // Being stable, this keeps messages on one tick in their given order, ahead of a pause there.
    std::stable_sort(own.begin(), own.end(),
                     [](const SongMessage* one, const SongMessage* other) { return one->tick < other->tick; });

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const auto count =
        std::count_if(tracks.begin() + 1, tracks.end(), [](const auto& track) { return !track.empty(); });
    put_be(file, static_cast<std::uint32_t>(1 + count), 2);
    put_be(file, division, 2);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        // The first track is written even when empty, as its end marks the end of the song; a
        // voice's track ends at its last message.
        if (t == 0 || !tracks[t].empty()) {
            write_track(file, tracks[t], t == 0 ? end_tick : tracks[t].back()->tick);
        }
    }
    return file;
}
