#include "convert_bound.h"

#include <algorithm>
#include <set>
#include <vector>

#include "sound/mdi_file.h"

int convert_bound(std::span<const SoundingNote> notes, std::span<const int> limits) {
    std::vector<SoundingNote> sorted(notes.begin(), notes.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SoundingNote& one, const SoundingNote& other) { return one.start < other.start; });
    // Per group, the ends of the notes kept and still sounding.
    std::vector<std::multiset<std::uint32_t>> sounding(limits.size());
    int lost = 0;
    for (const SoundingNote& note : sorted) {
        if (note.end <= note.start) {
            continue;  // sounds for no time, so it takes a voice from no one
        }
        auto& ends = sounding[static_cast<std::size_t>(note.group)];
        ends.erase(ends.begin(), ends.upper_bound(note.start));
        ends.insert(note.end);
        if (static_cast<int>(ends.size()) > limits[static_cast<std::size_t>(note.group)]) {
            ends.erase(std::prev(ends.end()));
            ++lost;
        }
    }
    return lost;
}

int convert_size_bound(int notes) {
    constexpr int MESSAGE_BYTES = 3;
    constexpr int VOICES = 11;
    constexpr int FILE_BYTES = 14 + 8 + 4;  // the header chunk, a track chunk's header and its end of track
    const int fitting =
        (static_cast<int>(MDI_MAX_SONG_BYTES) - FILE_BYTES + VOICES * MESSAGE_BYTES) / (2 * MESSAGE_BYTES);
    return std::max(0, notes - fitting);
}
