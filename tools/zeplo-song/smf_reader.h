#pragma once
// Standard MIDI File reader of `zeplo-song convert`: the whole file in, every track's events with absolute times
// out. Formats 0 and 1, a division in ticks per quarter note; running status is resolved here. It reads MIDI
// files as sequencers write them (any number of tracks, other programs' chunks skipped, a channel's running
// status kept across meta events), where the player's song reader keeps to the game's own rules; the numbers
// are read with the song format's readers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One event of a track. Channel messages keep their status and one or two data bytes; meta events keep their
// type and data; system-exclusive events keep only their status (F0h or F7h).
struct SmfEvent {
    std::uint32_t tick = 0;          // absolute time in ticks from the start of the track
    std::uint8_t status = 0;         // 80h..EFh channel message, F0h/F7h system exclusive, FFh meta event
    std::uint8_t data1 = 0;          // first data byte of a channel message, or the meta event's type
    std::uint8_t data2 = 0;          // second data byte of a channel message (0 where the message has one)
    std::vector<std::uint8_t> meta;  // the data of a meta event
};

struct SmfTrack {
    std::vector<SmfEvent> events;  // in file order, end of track not included
    std::uint32_t end_tick = 0;    // time of the end-of-track event (or of the last event when it is missing)
};

struct SmfSong {
    std::uint16_t format = 0;    // 0 or 1
    std::uint16_t division = 0;  // ticks per quarter note, 1..32767
    std::vector<SmfTrack> tracks;
};

struct SmfReadResult {
    SmfSong song;
    std::string error;  // empty on success, else one line saying why the bytes are not a usable MIDI file
};

// Reads a Standard MIDI File held in memory; unknown chunks are skipped.
SmfReadResult smf_read(std::span<const std::uint8_t> bytes);
