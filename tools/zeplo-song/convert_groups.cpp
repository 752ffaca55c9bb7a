/*
 * Settles how many voices each part gets before handing out any voice bits: one each in the order
 * given, then the spare ones singly to the part with the most notes per voice. Only then are the
 * counts turned into runs of bits from voice 0 up, and parts left with none copy the mask of a
 * part that has some.
 */
#include "convert_groups.h"

namespace {

// The beats on which both parts strike a note.
std::size_t shared_beats(const GroupPart& one, const GroupPart& other) {
    // Walks both rising lists once, side by side. A repeated beat pairs off one for one: 1, 1, 3
    // against 1, 3, 3 shares two.
    std::size_t shared = 0;
    const auto& a = one.beats;
    const auto& b = other.beats;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] == b[j]) {
            ++shared;
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return shared;
}

}  // namespace

std::array<std::uint32_t, 16> convert_groups(std::span<const GroupPart> parts, std::size_t leading, int voices) {
    std::vector<int> size(parts.size(), 0);
    int given = 0;
    for (std::size_t p = 0; p < parts.size() && given < voices; ++p) {
        size[p] = 1;
        ++given;
    }
    while (given < voices) {
        std::size_t best = parts.size();
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (size[p] == 0 || size[p] >= parts[p].polyphony) {
                continue;
            }
            // Compares notes per voice without dividing: 200 notes on one voice beat 300 on two,
            // as 200 * 2 > 300 * 1. A tie stays with the earlier part.
            if (best == parts.size() ||
                static_cast<long>(parts[p].notes) * size[best] > static_cast<long>(parts[best].notes) * size[p]) {
                best = p;
            }
        }
        // Every part has reached its polyphony; the remaining voices stay in no mask.
        if (best == parts.size()) {
            break;
        }
        ++size[best];
        ++given;
    }
    std::array<std::uint32_t, 16> groups{};
    int next = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (int k = 0; k < size[p]; ++k) {
            // Counts of 2 and 1 give the masks 0b011 and 0b100.
            groups[static_cast<std::size_t>(parts[p].channel)] |= 1u << next++;
        }
    }
    const std::size_t first_host = static_cast<std::size_t>(given) > leading ? leading : 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (size[p] > 0) {
            continue;
        }
        std::size_t host = parts.size();
        std::size_t host_overlap = 0;
        for (std::size_t other = first_host; other < parts.size(); ++other) {
            if (size[other] == 0) {
                continue;
            }
            const std::size_t overlap = shared_beats(parts[p], parts[other]);
            // Hosts have voices of their own, so a borrowed mask is never passed on. Ties keep the
            // earlier part.
            if (host == parts.size() || overlap < host_overlap) {
                host = other;
                host_overlap = overlap;
            }
        }
        if (host < parts.size()) {
            groups[static_cast<std::size_t>(parts[p].channel)] = groups[static_cast<std::size_t>(parts[host].channel)];
        }
    }
    return groups;
}
