#pragma once
// The frame on its way into the window: which parts of it changed since the display last showed it, where it
// lies in a window of a given size, and a part of it scaled into the window's pixels. No SDL here, so that the
// arithmetic can be checked without a display. Main line only.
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

// The frame's height in widths of its pixels, as the display shows it: 200, or 240 with `aspect`.
double pc_window_frame_height(bool aspect);

// Where the frame goes in a window of `width` x `height` pixels: centred, at the largest whole multiple of its
// size that fits, else as large as fits; with `aspect` its rows are 1.2 times as tall as its columns are wide,
// as on a 4:3 display. What lies around it is letterbox.
PixelRect pc_window_letterbox(int width, int height, bool aspect);

// The window pixels that show the frame pixels `part` when the frame lies at `box`. Nearest neighbour: window
// column box.x + c shows frame column c * 320 / box.w, window row box.y + r frame row r * 200 / box.h.
PixelRect pc_window_cover(const PixelRect& box, const PixelRect& part);

// Draws `part` of `frame` through `palette` (entry i as the window's 32-bit pixel value) into the window's
// pixels, rows of `pitch_bytes` from `pixels`, with the frame at `box`. Returns the window rectangle drawn.
PixelRect pc_window_draw_part(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                              const std::array<std::uint32_t, 256>& palette, const PixelRect& box,
                              const PixelRect& part, void* pixels, int pitch_bytes);
