/*
 * Turns successive 320 by 200 palette frames into the smallest window updates that bring a display
 * up to date. FrameDamage keeps a copy of the last frame and one span of changed columns per row;
 * take widens those spans and take_rects empties them into rectangles. The letterbox function
 * places the frame in the window, and the resulting box goes with each rectangle to
 * pc_window_draw_part, which fills just the pixels that pc_window_cover assigns to it. Cover and
 * draw must round alike, or partial updates would leave stale pixels at their edges.
 */
#include "platform/window/window_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Mode 13h on a 4:3 display: its pixels are 1.2 times taller than wide.
constexpr double ASPECT_PIXEL_HEIGHT = 1.2;

// The first window pixel, counted from the box's edge, that shows frame pixel `index` or one after it, when
// `frame_size` frame pixels spread over `span` window pixels: ceil(index * span / frame_size).
int first_showing(int index, int span, int frame_size) { return (index * span + frame_size - 1) / frame_size; }

}  // namespace

bool FrameDamage::take(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame) {
    // False says only that this frame equals the copy; damage from earlier calls or mark_all may
    // still be waiting.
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
        // Neither scan needs a bounds check: the row is known to differ, so both stop at a
        // differing pixel, at the latest the same one.
        while (now[first] == before[first]) {
            ++first;
        }
        int last = VIDEO_WIDTH - 1;
        while (now[last] == before[last]) {
            --last;
        }
        std::memcpy(before + first, now + first, static_cast<std::size_t>(last - first + 1));
        Columns& row = rows_[static_cast<std::size_t>(y)];
        // Must be tested before the span is widened, so that a row damaged by several takes counts
        // once.
        if (row.first > row.last) {
            ++damaged_rows_;
        }
        // An empty row holds 320 and -1, so min and max need no special case for its first change.
        row.first = static_cast<std::int16_t>(std::min<int>(row.first, first));
        row.last = static_cast<std::int16_t>(std::max<int>(row.last, last));
    }
    return true;
}

void FrameDamage::mark_all() {
    rows_.fill(Columns{0, VIDEO_WIDTH - 1});
    damaged_rows_ = VIDEO_HEIGHT;
}

std::vector<PixelRect> FrameDamage::take_rects() {
    std::vector<PixelRect> rects;
    // The count of damaged rows ends the scan once the last one has been collected.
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
            // Changes in columns 5..8 of row 10 and 100..103 of row 11 give {5, 10, 99, 2}.
            left = std::min<int>(left, rows_[static_cast<std::size_t>(y)].first);
            right = std::max<int>(right, rows_[static_cast<std::size_t>(y)].last);
            rows_[static_cast<std::size_t>(y)] = Columns{};
            --damaged_rows_;
        }
        rects.push_back({left, top, right - left + 1, y - top});
    }
    return rects;
}

double pc_window_frame_height(bool aspect) { return VIDEO_HEIGHT * (aspect ? ASPECT_PIXEL_HEIGHT : 1.0); }

PixelRect pc_window_letterbox(int width, int height, bool aspect) {
    const double frame_height = pc_window_frame_height(aspect);
    // Whole multiples of the pixel width where they fit, so every pixel is as wide as every other.
    const int whole = std::min(width / VIDEO_WIDTH, static_cast<int>(height / frame_height));
    // A 1920 by 1080 window with aspect fits min(6, 4) = 4, giving a 1280 by 960 box at (320, 60).
    // Below 1 the scale is fractional.
    const double scale = whole >= 1 ? whole : std::min(double(width) / VIDEO_WIDTH, height / frame_height);
    // At least one pixel each way, because drawing divides by the box's width and height.
    const int box_w = std::max(1, static_cast<int>(std::lround(VIDEO_WIDTH * scale)));
    const int box_h = std::max(1, static_cast<int>(std::lround(frame_height * scale)));
    return {(width - box_w) / 2, (height - box_h) / 2, box_w, box_h};
}

PixelRect pc_window_cover(const PixelRect& box, const PixelRect& part) {
    const int left = first_showing(part.x, box.w, VIDEO_WIDTH);
    // The right edge is the left edge of the next part, so neighbouring parts neither overlap nor
    // leave a gap. With box.w 480, frame column 0 covers window columns 0 and 1, and column 1
    // covers only 2. In a box narrower than the frame a part can come out empty.
    const int right = first_showing(part.x + part.w, box.w, VIDEO_WIDTH);
    const int top = first_showing(part.y, box.h, VIDEO_HEIGHT);
    const int bottom = first_showing(part.y + part.h, box.h, VIDEO_HEIGHT);
    return {box.x + left, box.y + top, right - left, bottom - top};
}

PixelRect pc_window_draw_part(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                              const std::array<std::uint32_t, 256>& palette, const PixelRect& box,
                              const PixelRect& part, void* pixels, int pitch_bytes) {
    const PixelRect cover = pc_window_cover(box, part);
    const auto pitch = static_cast<std::size_t>(pitch_bytes);
    auto* const window_rows = static_cast<std::uint8_t*>(pixels);
    const int first_column = cover.x - box.x;
    const std::uint32_t* drawn = nullptr;  // the window row drawn last, and the frame row it shows
    int drawn_source = -1;
    for (int row = cover.y; row < cover.y + cover.h; ++row) {
        // The pitch counts bytes, so the row is found before the cast to 32-bit pixels. Nothing is
        // clipped: the covered area must lie inside the window.
        auto* out = reinterpret_cast<std::uint32_t*>(window_rows + static_cast<std::size_t>(row) * pitch) + cover.x;
        const int source_row = (row - box.y) * VIDEO_HEIGHT / box.h;
        if (source_row == drawn_source) {
            // Scaled up, a frame row fills several window rows alike.
            std::memcpy(out, drawn, static_cast<std::size_t>(cover.w) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint8_t* source = frame.data() + source_row * VIDEO_WIDTH;
        // Frame column (first_column + i) * 320 / box.w, stepped without a division per pixel.
        int column = first_column * VIDEO_WIDTH / box.w;
        int remainder = first_column * VIDEO_WIDTH % box.w;
        for (int i = 0; i < cover.w; ++i) {
            out[i] = palette[source[column]];
            remainder += VIDEO_WIDTH;
            // A loop, since a box narrower than the frame can skip several columns per pixel. With
            // box.w 480 the remainders run 0, 320, 160, 0 and the columns 0, 0, 1, 2.
            while (remainder >= box.w) {
                remainder -= box.w;
                ++column;
            }
        }
        drawn = out;
        drawn_source = source_row;
    }
    return cover;
}
