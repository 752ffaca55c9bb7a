#include "convert_mdi.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr std::uint32_t MAX_DELTA = 0xFFFF;

void put_be(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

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

}  // namespace

SongMessage convert_channel_message(std::uint32_t tick, std::uint8_t status, std::uint8_t voice, std::uint8_t data1,
                                    std::uint8_t data2) {
    assert(status >= 0x80 && status < 0xF0 && voice < 16);
    SongMessage message{
        tick, {static_cast<std::uint8_t>((status & 0xF0u) | voice), static_cast<std::uint8_t>(data1 & 0x7Fu)}};
    if ((status >> 4) != 0xC && (status >> 4) != 0xD) {
        message.bytes.push_back(data2 & 0x7Fu);
    }
    return message;
}

SongMessage convert_tempo_message(std::uint32_t tick, std::uint32_t us_per_quarter) {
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
    return convert_adlib_message(tick, MDI_ADLIB_TIMBRE, data);
}

std::vector<std::uint8_t> convert_write_mdi(std::uint16_t division, std::span<const SongMessage> messages,
                                            std::uint32_t end_tick) {
    std::vector<std::uint8_t> track;
    std::uint32_t now = 0;
    std::uint8_t running = 0;
    auto advance_to = [&](std::uint32_t tick) {
        assert(tick >= now);
        while (tick - now > MAX_DELTA) {
            put_vlq(track, MAX_DELTA);
            const SongMessage pause = convert_empty_message(now + MAX_DELTA);
            track.insert(track.end(), pause.bytes.begin(), pause.bytes.end());
            running = 0xFF;
            now += MAX_DELTA;
        }
        put_vlq(track, tick - now);
        now = tick;
    };
    for (const SongMessage& message : messages) {
        advance_to(message.tick);
        const std::uint8_t status = message.bytes.front();
        const bool reuse = status < 0xF0 && status == running;
        track.insert(track.end(), message.bytes.begin() + (reuse ? 1 : 0), message.bytes.end());
        running = status;
    }
    advance_to(std::max(end_tick, now));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    put_be(file, division, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put_be(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}
