#pragma once
// Which parts of the frame changed since a host's display last showed it. Main line only.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/devices/video.h"

// A rectangle of pixels: columns x .. x + w - 1, rows y .. y + h - 1.
struct PixelRect {
    int x, y, w, h;
    bool operator==(const PixelRect&) const = default;
};

// The parts of the frame that the display shows out of date, by rows.
class FrameDamage {
public:
    FrameDamage() { mark_all(); }
    // Compares the frame with the copy taken last time, adds what differs to the damage and keeps the new copy.
    // True when any pixel changed.
    bool take(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame);
    // The whole frame is out of date (a new colour table, a new window surface).
    void mark_all();
    bool any() const { return damaged_rows_ > 0; }
    // The damage as rectangles of frame pixels, top to bottom, and none left. Damaged rows that touch make one
    // rectangle as wide as their changes together; a cursor that moves gives one or two small ones.
    std::vector<PixelRect> take_rects();
    // The display shows the frame as of the last take: no damage left.
    void clear();
    // The frame as of the last take.
    std::span<const std::uint8_t, VIDEO_FRAME_BYTES> copy() const { return copy_; }

private:
    struct Columns {
        std::int16_t first = VIDEO_WIDTH;  // first > last: the row is up to date
        std::int16_t last = -1;
    };
    std::array<std::uint8_t, VIDEO_FRAME_BYTES> copy_{};
    std::array<Columns, VIDEO_HEIGHT> rows_{};
    int damaged_rows_ = 0;
};
