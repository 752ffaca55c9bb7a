#pragma once
// The frame on its way into the window: where it lies in a window of a given size, and a part of it (what
// FrameDamage found changed) scaled into the window's pixels. No SDL here, so that the
// arithmetic can be checked without a display. Main line only.
#include <array>
#include <cstdint>
#include <span>

#include "platform/devices/video.h"
#include "platform/hosts/frame_damage.h"

// The frame's height in widths of its pixels, as the display shows it: 200, or 240 with `aspect`.
double pc_window_frame_height(bool aspect);

// Where the frame goes in a window of `width` x `height` pixels: centred, at the largest whole multiple of its
// size that fits, else as large as fits; with `aspect` its rows are 1.2 times as tall as its columns are wide,
// as on a 4:3 display. What lies around it is letterbox.
PixelRect pc_window_letterbox(int width, int height, bool aspect);

// The window pixels that show the frame pixels `part` when the frame lies at `box`. Nearest neighbour: window
// column box.x + c shows frame column c * 320 / box.w, window row box.y + r frame row r * 200 / box.h.
PixelRect pc_window_cover(const PixelRect& box, const PixelRect& part);

// Draws `part` of `frame` through `palette` (entry i as the window's pixel value) into the window's pixels,
// rows of `pitch_bytes` from `pixels`, with the frame at `box`. The window's pixels are 32 bits wide, or 8 with
// `bytes_per_pixel` 1 (a colour-map display's). Returns the window rectangle drawn.
PixelRect pc_window_draw_part(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                              const std::array<std::uint32_t, 256>& palette, const PixelRect& box,
                              const PixelRect& part, void* pixels, int pitch_bytes, int bytes_per_pixel);
