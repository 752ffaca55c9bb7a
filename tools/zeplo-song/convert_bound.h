#pragma once
// The fewest notes a song must lose on the player's voices and in its bytes, whatever the converter does: the
// measure its fitting is held to and the way it chooses between the chip's modes.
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

// The fewest notes that must go so that a song of `notes` fits the player's 64,000 bytes in any encoding. A
// note kept takes at least 6 bytes: its note on and the note off before the voice's next one, each a delta
// time and two data bytes under running status (a voice's last note may go without, as every pass of the song
// starts with the voices silenced); the file takes at least its header and one track chunk with its end.
int convert_size_bound(int notes);
