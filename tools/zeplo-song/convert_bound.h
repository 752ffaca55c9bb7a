#pragma once
// The fewest notes a song must lose on the player's voices, whatever the converter does: the measure its
// fitting is held to and the way it chooses between the chip's modes.
#include <cstdint>
#include <span>

// A note as it sounds: from its note on to its release (a re-struck key, the pedal let go, or the end), in
// ticks; it takes one of the voices of its group.
struct SoundingNote {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    int group = 0;  // an index into the limits
};

// The fewest notes that must go so that at most limits[g] notes of group g sound at once. Exact for notes on a
// line: sweep them by start, keep every note, and whenever one too many sound, drop the one that ends last.
// A note sounds over [start, end): one that ends where another starts leaves it its voice.
int convert_bound(std::span<const SoundingNote> notes, std::span<const int> limits);
