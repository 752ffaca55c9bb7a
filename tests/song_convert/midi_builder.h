#pragma once
// Small MIDI files for the converter's tests, written byte by byte as a sequencer would.
#include <cstdint>
#include <initializer_list>
#include <vector>

struct MidiTrack {
    std::vector<std::uint8_t> bytes;

    // A delta time and raw message bytes (a missing status byte makes running status).
    MidiTrack& at(std::uint32_t delta, std::initializer_list<std::uint8_t> message) {
        std::uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = delta & 0x7F;
            delta >>= 7;
        } while (delta != 0);
        while (n > 1) bytes.push_back(groups[--n] | 0x80);
        bytes.push_back(groups[0]);
        bytes.insert(bytes.end(), message);
        return *this;
    }
    MidiTrack& end(std::uint32_t delta = 0) { return at(delta, {0xFF, 0x2F, 0x00}); }
};

inline std::vector<std::uint8_t> midi_file(std::uint16_t division, std::initializer_list<MidiTrack> tracks,
                                           std::uint16_t format = 1) {
    std::vector<std::uint8_t> f;
    auto put = [&f](std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) f.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(0x4D546864, 4);  // "MThd"
    put(6, 4);
    put(format, 2);
    put(static_cast<std::uint32_t>(tracks.size()), 2);
    put(division, 2);
    for (const MidiTrack& t : tracks) {
        put(0x4D54726B, 4);  // "MTrk"
        put(static_cast<std::uint32_t>(t.bytes.size()), 4);
        f.insert(f.end(), t.bytes.begin(), t.bytes.end());
    }
    return f;
}
