#pragma once
// Reading a converted song back for the tests: its events, its notes and the AdLib events, and the rules every
// converted song keeps (the song's own track and one per voice, voices in range, every note released, nothing
// before the set-up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "smf_reader.h"

struct SongNote {
    std::uint32_t tick;
    int voice, key, velocity;
    bool operator==(const SongNote&) const = default;
};

struct AdlibEvent {
    std::uint32_t tick;
    int code;
    std::vector<std::uint8_t> data;
};

// The song as the player plays it, its tracks merged into one: by time, and at equal times the lower-numbered
// track first. Track 0 is the song's own (no channel messages); each other track holds one voice's messages.
inline SmfSong read_song(std::span<const std::uint8_t> mdi) {
    SmfReadResult r = smf_read(mdi);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.song.format, 1);
    EXPECT_GE(r.song.tracks.size(), 1u);
    EXPECT_LE(r.song.tracks.size(), 12u);
    SmfTrack merged;
    std::vector<int> voices;
    for (std::size_t t = 0; t < r.song.tracks.size(); ++t) {
        int voice = -1;
        for (const SmfEvent& e : r.song.tracks[t].events) {
            if (e.status >= 0xF0) continue;
            EXPECT_NE(t, 0u) << "a channel message on the song's own track";
            if (voice < 0) voice = e.status & 0x0F;
            EXPECT_EQ(e.status & 0x0F, voice) << "track " << t << " mixes voices";
        }
        EXPECT_TRUE(t == 0 || std::find(voices.begin(), voices.end(), voice) == voices.end()) << "voice " << voice;
        voices.push_back(voice);
        merged.events.insert(merged.events.end(), r.song.tracks[t].events.begin(), r.song.tracks[t].events.end());
        merged.end_tick = std::max(merged.end_tick, r.song.tracks[t].end_tick);
    }
    std::stable_sort(merged.events.begin(), merged.events.end(),
                     [](const SmfEvent& one, const SmfEvent& other) { return one.tick < other.tick; });
    r.song.tracks = {std::move(merged)};
    return r.song;
}

// A note off to the player, whichever way it is written.
inline bool is_note_off(const SmfEvent& e) {
    return (e.status >> 4) == 0x8 || ((e.status >> 4) == 0x9 && e.data2 == 0);
}

// Channel messages of one type (8, 9, D, E) as notes: tick, voice, first and second data byte. Type 8 is every
// note off (note ons with velocity 0 among them), type 9 the note ons that sound.
inline std::vector<SongNote> messages(const SmfSong& song, int type) {
    std::vector<SongNote> out;
    for (const SmfEvent& e : song.tracks[0].events) {
        const int kind = is_note_off(e) ? 0x8 : e.status >> 4;
        if (kind == type) out.push_back({e.tick, e.status & 0x0F, e.data1, e.data2});
    }
    return out;
}

inline std::vector<AdlibEvent> adlib_events(const SmfSong& song) {
    std::vector<AdlibEvent> out;
    for (const SmfEvent& e : song.tracks[0].events) {
        if (e.status == 0xFF && e.data1 == 0x7F && e.meta.size() >= 5 && e.meta[0] == 0 && e.meta[1] == 0 &&
            e.meta[2] == 0x3F) {
            out.push_back({e.tick, e.meta[3] << 8 | e.meta[4], {e.meta.begin() + 5, e.meta.end()}});
        }
    }
    return out;
}

// What holds for every converted song, whatever went in.
inline void expect_playable(std::span<const std::uint8_t> mdi) {
    ASSERT_LE(mdi.size(), 64000u);
    const SmfSong song = read_song(mdi);
    const auto adlib = adlib_events(song);
    ASSERT_GE(adlib.size(), 2u);
    EXPECT_EQ(adlib[0].code, 2);
    EXPECT_EQ(adlib[0].tick, 0u);
    const bool percussive = adlib[0].data.at(0) != 0;
    std::vector<int> keyed(11, 0);
    for (const SmfEvent& e : song.tracks[0].events) {
        const int type = e.status >> 4, voice = e.status & 0x0F;
        if (e.status >= 0xF0) continue;
        EXPECT_LT(voice, percussive ? 11 : 9);
        EXPECT_GE(e.tick, 1u) << "music starts one tick after the set-up";
        if (is_note_off(e)) {
            keyed[voice] = 0;
        } else if (type == 0x9) {
            EXPECT_EQ(keyed[voice], 0) << "voice " << voice << " keyed on again without a note off at " << e.tick;
            keyed[voice] = 1;
        }
    }
    for (int v = 0; v < 11; ++v) EXPECT_EQ(keyed[v], 0) << "voice " << v << " still sounds at the end";
}
