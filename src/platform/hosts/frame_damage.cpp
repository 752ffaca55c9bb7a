/*
 * Tracks which columns of each row differ from what the display last showed. take() compares a new
 * frame with the kept copy and widens the row spans, so damage adds up over several calls until
 * take_rects() or clear() empties it. damaged_rows_ must equal the number of rows whose span is
 * not empty.
 */
#include "platform/hosts/frame_damage.h"

#include <algorithm>
#include <cstring>

bool FrameDamage::take(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame) {
    if (std::memcmp(frame.data(), copy_.data(), copy_.size()) == 0) {
        return false;
    }
    for (int y = 0; y < VIDEO_HEIGHT; ++y) {
        const std::uint8_t* now = frame.data() + y * VIDEO_WIDTH;
        std::uint8_t* before = copy_.data() + y * VIDEO_WIDTH;
        if (std::memcmp(now, before, VIDEO_WIDTH) == 0) {
            continue;
        }
        int first = 0;
        // Needs no bound: the row compare above found a difference, so both scans stop inside the
        // row.
        while (now[first] == before[first]) {
            ++first;
        }
        int last = VIDEO_WIDTH - 1;
        while (now[last] == before[last]) {
            --last;
        }
        std::memcpy(before + first, now + first, static_cast<std::size_t>(last - first + 1));
        Columns& row = rows_[static_cast<std::size_t>(y)];
        // Tested before the span widens, so a row counts once. Spans 10..20 and then 50..60 become
        // 10..60.
        if (row.first > row.last) {
            ++damaged_rows_;
        }
        row.first = static_cast<std::int16_t>(std::min<int>(row.first, first));
        row.last = static_cast<std::int16_t>(std::max<int>(row.last, last));
    }
    return true;
}

void FrameDamage::clear() {
    rows_.fill(Columns{});
    damaged_rows_ = 0;
}

// Leaves the copy alone; only the spans change.
void FrameDamage::mark_all() {
    rows_.fill(Columns{0, VIDEO_WIDTH - 1});
    damaged_rows_ = VIDEO_HEIGHT;
}

std::vector<PixelRect> FrameDamage::take_rects() {
    std::vector<PixelRect> rects;
    for (int y = 0; y < VIDEO_HEIGHT && damaged_rows_ > 0;) {
        if (rows_[static_cast<std::size_t>(y)].first > rows_[static_cast<std::size_t>(y)].last) {
            ++y;
            continue;
        }
        const int top = y;
        int left = VIDEO_WIDTH;
        int right = -1;
        for (; y < VIDEO_HEIGHT && rows_[static_cast<std::size_t>(y)].first <= rows_[static_cast<std::size_t>(y)].last;
             ++y) {
            left = std::min<int>(left, rows_[static_cast<std::size_t>(y)].first);
            right = std::max<int>(right, rows_[static_cast<std::size_t>(y)].last);
            rows_[static_cast<std::size_t>(y)] = Columns{};
            --damaged_rows_;
        }
        // Rows 5 to 7 with spans 10..12, 40..41 and 11..11 give x 10, y 5, w 32, h 3.
        rects.push_back({left, top, right - left + 1, y - top});
    }
    return rects;
}
