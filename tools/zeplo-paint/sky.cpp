/*
 * Paints the shared picture parts: a starred night background, square painters for enlarged
 * lettering and a row of board cells. The square painters have one signature, so the title can
 * hand them to letter_enlarged as callbacks; they ignore the last argument. The title runs a whole
 * pass of shadows before the pass of tiles, because a shadow reaches into the neighbouring
 * squares.
 */
#include "sky.h"

#include <cstdint>

#include "brush.h"
#include "game/layout.h"
#include "gfx/screen.h"
#include "inks.h"
#include "pictures.h"

void paint_night_sky() {
    paint_vertical_ramp({0, 0, 319, 199}, ink::NIGHT);
    // A small linear congruential sequence places the stars the same way on every build.
    std::uint32_t seed = 20260101u;
    // Takes bits 16 to 30 of the state, since the low bits of such a generator repeat after short
    // periods.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFFu;
    };
    for (int i = 0; i < 90; ++i) {
        // Each star uses three draws in the order x, y, kind; one draw more or fewer would move
        // all the stars after it.
        const int x = static_cast<int>(next() % 320);
        const int y = static_cast<int>(next() % 200);
        const unsigned kind = next() % 10;
        if (kind == 0) {
            // A bright star with four short rays.
            paint_pixel(x, y, ink::WHITE);
            paint_pixel(x - 1, y, 112);
            paint_pixel(x + 1, y, 112);
            paint_pixel(x, y - 1, 112);
            paint_pixel(x, y + 1, 112);
        } else {
            // Of the ten kinds, 1 to 3 give 139, 4 to 6 give 22 and 7 to 9 give 136.
            paint_pixel(x, y, kind < 4 ? std::uint8_t{139} : kind < 7 ? std::uint8_t{22} : std::uint8_t{136});
        }
    }
}

void paint_gold_tile(int x, int y, int size, unsigned char) {
    // For size 6, last is 4: the face covers x to x + 4 and column x + 5 stays bare.
    const int last = size - 2;  // the tile is size - 1 pixels; one pixel of gap stays
    gfx_fill_box(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + last),
                 static_cast<std::int16_t>(y + last), ink::GOLD[1]);
    gfx_hline(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(last),
              ink::GOLD[0]);
    gfx_vline(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(last),
              ink::GOLD[0]);
    // Starting one pixel in leaves the bottom left corner in the face colour, between the lit and
    // shaded edges.
    gfx_hline(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + last), static_cast<std::uint16_t>(last),
              ink::GOLD[3]);
    gfx_vline(static_cast<std::int16_t>(x + last), static_cast<std::int16_t>(y + 1), static_cast<std::uint16_t>(last),
              ink::GOLD[3]);
    paint_pixel(x + 1, y + 1, 64);
}

void paint_gold_block(int x, int y, int size, unsigned char) {
    gfx_fill_box(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + size - 1),
                 static_cast<std::int16_t>(y + size - 1), ink::GOLD[1]);
}

void paint_tile_shadow(int x, int y, int size, unsigned char) {
    // For size 6 this spans x + 2 to x + 6, as wide as the tile itself.
    gfx_fill_box(static_cast<std::int16_t>(x + 2), static_cast<std::int16_t>(y + 2),
                 static_cast<std::int16_t>(x + size), static_cast<std::int16_t>(y + size), ink::OPAQUE_BLACK);
}

void paint_cell_strip(int x, int y, int n, const char* values) {
    int at = 0;
    for (int i = 0; i < n; ++i) {
        // Wraps to the first value at the terminator: "012" with n = 5 gives 0, 1, 2, 0, 1.
        if (values[at] == '\0') at = 0;
        paint_cell(x + CELL_PITCH_X * i, y, values[at++] - '0');
    }
}
