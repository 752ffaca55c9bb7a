#pragma once
// Fixed voice groups, the converter's last way to spare timbre events: every part (MIDI channel) keeps voices
// of its own, so its timbre events are only its program changes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A part that wants voices.
struct GroupPart {
    int channel = 0;                   // 0..15
    int notes = 0;                     // its note ons
    int polyphony = 0;                 // the most notes it sounds at once
    std::vector<std::uint32_t> beats;  // the beats its notes start on, rising
};

// Per channel, the voices its part keeps, as bits of the first `voices` voices. The parts come the most needed
// first, of them the first `leading` the melody and the bass: each part gets one voice in that order, then the
// parts whose chords need more get more, the busiest for its voices first. A part left without voices shares
// those of the part it plays beside least (fewest beats struck together), rather than going unheard; the
// leading parts' only when there is no other.
std::array<std::uint32_t, 16> convert_groups(std::span<const GroupPart> parts, std::size_t leading, int voices);
