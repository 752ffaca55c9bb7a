/*
 * Draws filled, shaded and enlarged shapes straight into the page that gfx_current_page names at
 * the moment of the call. Single pixels go through paint_pixel and paint_get, which share one
 * bounds check, while plates and insets hand their boxes and lines to the graphics module. Plates
 * and bevels also read the page back, so whatever lies behind or inside them has to be drawn
 * first.
 */
#include "brush.h"

#include <array>
#include <cstring>
#include <vector>

#include "gfx/screen.h"

namespace {

// Thresholds of the 4 x 4 ordered dither, 0..15.
constexpr std::array<std::array<int, 4>, 4> BAYER{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// Pages are indexed row by row, so without the horizontal test an x of SCREEN_WIDTH would land on
// the first pixel of the next row.
bool on_page(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

}  // namespace

void paint_pixel(int x, int y, std::uint8_t colour) {
    if (on_page(x, y)) {
        gfx_page_address(gfx_current_page)[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = colour;
    }
}

std::uint8_t paint_get(int x, int y) {
    return on_page(x, y) ? gfx_page_address(gfx_current_page)[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] : 0;
}

// The ramp needs at least one colour. The first row sits exactly on the first colour and the last
// row on the last; a rectangle one row high takes the first, which also avoids dividing by zero.
void paint_vertical_ramp(ScreenRect rect, std::span<const std::uint8_t> ramp) {
    const int height = rect.y2 - rect.y1 + 1;
    const int steps = static_cast<int>(ramp.size()) - 1;
    for (int y = rect.y1; y <= rect.y2; ++y) {
        // Position along the ramp in sixteenths; the dither threshold decides between two neighbours.
        const int along = height > 1 ? (y - rect.y1) * steps * 16 / (height - 1) : 0;
        for (int x = rect.x1; x <= rect.x2; ++x) {
            // With 200 rows and six colours, row 100 gives along = 100 * 5 * 16 / 199 = 40: index
            // 2, remainder 8. The eight thresholds below 8 move on to colour 3, so half the pixels
            // take each. The pattern follows page coordinates, not the rectangle, so neighbouring
            // fills line up.
            int index = along / 16 + ((along % 16) > BAYER[y & 3][x & 3] ? 1 : 0);
            if (index > steps) index = steps;
            paint_pixel(x, y, ramp[static_cast<std::size_t>(index)]);
        }
    }
}

void paint_disc(int cx, int cy, int r, std::uint8_t colour) {
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            // In whole numbers r * r + r is the same limit as (r + 0.5) squared, which gives a
            // rounder edge than r * r. For r = 2 the limit is 6, so (2, 1) at 5 is in and (2, 2)
            // at 8 is out.
            if (dx * dx + dy * dy <= r * r + r) paint_pixel(cx + dx, cy + dy, colour);
        }
    }
}

void paint_ring(int cx, int cy, int r, std::uint8_t colour) {
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const int d = dx * dx + dy * dy;
            // The disc of radius r less the disc of radius r - 1, so a ring fits around the next
            // smaller disc without gap or overlap. Radius 0 draws nothing, whereas paint_disc
            // draws one pixel.
            if (d <= r * r + r && d > (r - 1) * (r - 1) + (r - 1)) paint_pixel(cx + dx, cy + dy, colour);
        }
    }
}

void paint_plate(ScreenRect rect, PlateColours colours) {
    gfx_fill_box(rect.x1, rect.y1, rect.x2, rect.y2, colours.face);
    gfx_hline(static_cast<std::int16_t>(rect.x1 + 1), static_cast<std::int16_t>(rect.y1 + 1),
              static_cast<std::uint16_t>(rect.x2 - rect.x1 - 2), colours.light);
    gfx_vline(static_cast<std::int16_t>(rect.x1 + 1), static_cast<std::int16_t>(rect.y1 + 1),
              static_cast<std::uint16_t>(rect.y2 - rect.y1 - 2), colours.light);
    gfx_hline(static_cast<std::int16_t>(rect.x1 + 2), static_cast<std::int16_t>(rect.y2 - 1),
              static_cast<std::uint16_t>(rect.x2 - rect.x1 - 2), colours.shade);
    gfx_vline(static_cast<std::int16_t>(rect.x2 - 1), static_cast<std::int16_t>(rect.y1 + 2),
              static_cast<std::uint16_t>(rect.y2 - rect.y1 - 2), colours.shade);
    gfx_box_outline(rect.x1, rect.y1, rect.x2, rect.y2, colours.outline);
    // Rounded corners: the outline's corner pixels give way to the page behind.
    for (const auto& [x, y] : {std::array{rect.x1, rect.y1}, std::array{rect.x2, rect.y1}, std::array{rect.x1, rect.y2},
                               std::array{rect.x2, rect.y2}}) {
        // Points from the corner into the plate; subtracting it reads the pixel just outside on
        // the same row. At the page's side edge that read gives 0, so the corner turns to colour
        // 0.
        const int inward_x = x == rect.x1 ? 1 : -1;
        paint_pixel(x, y, paint_get(x - inward_x, y));
    }
}

void paint_inset(ScreenRect rect, std::uint8_t dark, std::uint8_t lit, std::uint8_t inside) {
    gfx_fill_box(rect.x1, rect.y1, rect.x2, rect.y2, inside);
    gfx_hline(static_cast<std::int16_t>(rect.x1 - 1), static_cast<std::int16_t>(rect.y1 - 1),
              static_cast<std::uint16_t>(rect.x2 - rect.x1 + 2), dark);
    gfx_vline(static_cast<std::int16_t>(rect.x1 - 1), rect.y1, static_cast<std::uint16_t>(rect.y2 - rect.y1 + 1), dark);
    gfx_hline(rect.x1, static_cast<std::int16_t>(rect.y2 + 1), static_cast<std::uint16_t>(rect.x2 - rect.x1 + 2), lit);
    gfx_vline(static_cast<std::int16_t>(rect.x2 + 1), rect.y1, static_cast<std::uint16_t>(rect.y2 - rect.y1 + 1), lit);
}

void paint_bevel_shapes(ScreenRect rect, std::uint8_t face, std::uint8_t light, std::uint8_t shade) {
    // Decided on the shapes as drawn, so that the new edge colours do not spread.
    std::vector<std::uint8_t> inside;
    // The snapshot reaches one pixel beyond the rectangle on each side, so a shape that continues
    // past the border is not taken to end there.
    for (int y = rect.y1 - 1; y <= rect.y2 + 1; ++y) {
        for (int x = rect.x1 - 1; x <= rect.x2 + 1; ++x) inside.push_back(paint_get(x, y) == face ? 1 : 0);
    }
    // The width plus the two margin columns: a rectangle 3 pixels wide has a stride of 5, and its
    // top-left pixel is entry 6.
    const int stride = rect.x2 - rect.x1 + 3;
    const auto in = [&](int x, int y) {
        return inside[static_cast<std::size_t>((y - rect.y1 + 1) * stride + (x - rect.x1 + 1))] != 0;
    };
    for (int y = rect.y1; y <= rect.y2; ++y) {
        for (int x = rect.x1; x <= rect.x2; ++x) {
            if (!in(x, y)) continue;
            // Light is tested first and wins where both apply, so a stroke one pixel thick becomes
            // wholly light.
            if (!in(x, y - 1) || !in(x - 1, y)) {
                paint_pixel(x, y, light);
            } else if (!in(x, y + 1) || !in(x + 1, y)) {
                paint_pixel(x, y, shade);
            }
        }
    }
}

void paint_bitmap(int x, int y, std::span<const char* const> rows, const char* keys,
                  std::span<const std::uint8_t> colours) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (int column = 0; rows[row][column] != '\0'; ++column) {
            const char key = rows[row][column];
            if (key == '.') continue;
            // The offset in keys picks the colour: with keys "#k", 'k' takes colours[1]. colours
            // must be at least as long as keys; characters not in keys leave the page alone.
            const char* found = std::strchr(keys, key);
            if (found != nullptr) {
                paint_pixel(x + column, y + static_cast<int>(row), colours[static_cast<std::size_t>(found - keys)]);
            }
        }
    }
}

// The source is read without a bounds check, so it must lie within the page. Use a page other than
// the current one, or tiles may overwrite pixels still to be read.
void paint_enlarged(std::uint16_t from, ScreenRect source, int x, int y, int size, TilePainter tile) {
    const ScreenPage page = gfx_page_address(from);
    for (int sy = source.y1; sy <= source.y2; ++sy) {
        for (int sx = source.x1; sx <= source.x2; ++sx) {
            const std::uint8_t colour = page[static_cast<std::size_t>(sy * SCREEN_WIDTH + sx)];
            // Each source step moves the tile by its full size: at size 3, the pixel 2 right and 1
            // down from the source corner lands at (x + 6, y + 3).
            if (colour != 0) tile(x + (sx - source.x1) * size, y + (sy - source.y1) * size, size, colour);
        }
    }
}
