#include "platform/hosts/window_frame.h"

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

double pc_window_frame_height(bool aspect) { return VIDEO_HEIGHT * (aspect ? ASPECT_PIXEL_HEIGHT : 1.0); }

PixelRect pc_window_letterbox(int width, int height, bool aspect) {
    const double frame_height = pc_window_frame_height(aspect);
    // Whole multiples of the pixel width where they fit, so every pixel is as wide as every other.
    const int whole = std::min(width / VIDEO_WIDTH, static_cast<int>(height / frame_height));
    const double scale = whole >= 1 ? whole : std::min(double(width) / VIDEO_WIDTH, height / frame_height);
    const int box_w = std::max(1, static_cast<int>(std::lround(VIDEO_WIDTH * scale)));
    const int box_h = std::max(1, static_cast<int>(std::lround(frame_height * scale)));
    return {(width - box_w) / 2, (height - box_h) / 2, box_w, box_h};
}

PixelRect pc_window_cover(const PixelRect& box, const PixelRect& part) {
    const int left = first_showing(part.x, box.w, VIDEO_WIDTH);
    const int right = first_showing(part.x + part.w, box.w, VIDEO_WIDTH);
    const int top = first_showing(part.y, box.h, VIDEO_HEIGHT);
    const int bottom = first_showing(part.y + part.h, box.h, VIDEO_HEIGHT);
    return {box.x + left, box.y + top, right - left, bottom - top};
}

namespace {

template <typename Pixel>
PixelRect draw_part(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                    const std::array<std::uint32_t, 256>& palette, const PixelRect& box, const PixelRect& part,
                    void* pixels, int pitch_bytes) {
    const PixelRect cover = pc_window_cover(box, part);
    const auto pitch = static_cast<std::size_t>(pitch_bytes);
    auto* const window_rows = static_cast<std::uint8_t*>(pixels);
    const int first_column = cover.x - box.x;
    const Pixel* drawn = nullptr;  // the window row drawn last, and the frame row it shows
    int drawn_source = -1;
    for (int row = cover.y; row < cover.y + cover.h; ++row) {
        auto* out = reinterpret_cast<Pixel*>(window_rows + static_cast<std::size_t>(row) * pitch) + cover.x;
        const int source_row = (row - box.y) * VIDEO_HEIGHT / box.h;
        if (source_row == drawn_source) {
            // Scaled up, a frame row fills several window rows alike.
            std::memcpy(out, drawn, static_cast<std::size_t>(cover.w) * sizeof(Pixel));
            continue;
        }
        const std::uint8_t* source = frame.data() + source_row * VIDEO_WIDTH;
        // Frame column (first_column + i) * 320 / box.w, stepped without a division per pixel.
        int column = first_column * VIDEO_WIDTH / box.w;
        int remainder = first_column * VIDEO_WIDTH % box.w;
        for (int i = 0; i < cover.w; ++i) {
            out[i] = static_cast<Pixel>(palette[source[column]]);
            remainder += VIDEO_WIDTH;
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

}  // namespace

PixelRect pc_window_draw_part(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                              const std::array<std::uint32_t, 256>& palette, const PixelRect& box,
                              const PixelRect& part, void* pixels, int pitch_bytes, int bytes_per_pixel) {
    return bytes_per_pixel == 1 ? draw_part<std::uint8_t>(frame, palette, box, part, pixels, pitch_bytes)
                                : draw_part<std::uint32_t>(frame, palette, box, part, pixels, pitch_bytes);
}
