#pragma once
// The MDI song writer of `zeplo-song convert`: a Standard MIDI File with a track per voice, whose AdLib events
// (meta 7Fh with the prefix 00h 00h 3Fh) load timbres, choose the chip's mode and set the bend range.
#include <cstdint>
#include <span>
#include <vector>

#include "convert_bank.h"
#include "sound/mdi_file.h"

// One message of the song at its time: a status byte and what follows it.
struct SongMessage {
    std::uint32_t tick = 0;
    std::vector<std::uint8_t> bytes;
    int voice = -1;  // the voice whose track carries it; -1 for the song's own track (mode, tempo, pauses)
};

// A channel message: status (8nh..Enh with the voice in n), then its data bytes.
SongMessage convert_channel_message(std::uint32_t tick, std::uint8_t status, std::uint8_t voice, std::uint8_t data1,
                                    std::uint8_t data2);
// Set tempo, microseconds per quarter note (24 bits).
SongMessage convert_tempo_message(std::uint32_t tick, std::uint32_t us_per_quarter);
// An AdLib event with its code and data.
SongMessage convert_adlib_message(std::uint32_t tick, std::uint16_t code, std::span<const std::uint8_t> data);
// An empty text event: the player skips it, a pause for the timer's 16-bit counts or a mark in time.
SongMessage convert_empty_message(std::uint32_t tick);
// The timbre event of a voice.
SongMessage convert_timbre_message(std::uint32_t tick, std::uint8_t voice,
                                   const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& timbre);

// The whole file: header (format 1, the division), the song's own track first, then a track for each voice
// that has messages, each in time order. Within a voice's track every note is a note on of that voice, so
// running status leaves out nearly every status byte; at equal times the player takes the tracks in file order.
// Where no track has a message for over 65,535 ticks, the song's track has empty text events, which the player's
// 16-bit counts need. The song's track ends at end_tick (not before the last message), the voices' after their
// last message.
std::vector<std::uint8_t> convert_write_mdi(std::uint16_t division, std::span<const SongMessage> messages,
                                            std::uint32_t end_tick);
