// Picture 0, the title: the game's name spelt in gold board tiles over the night sky, a strip of the board's
// three cell looks beneath it.
#include "brush.h"
#include "gfx/screen.h"
#include "inks.h"
#include "lettering.h"
#include "pictures.h"
#include "sky.h"
#include "text/johab.h"

void paint_title_picture() {
    paint_night_sky();

    constexpr auto NAME = u8"제플로"_johab;
    constexpr int TILE = 6;
    const int name_width = (letter_width(NAME) + 1) * TILE;
    const int name_x = (320 - name_width) / 2;
    constexpr int NAME_Y = 36;
    // The name stands on a dark board of its own cells, one tile wider all round.
    const ScreenRect board{static_cast<std::int16_t>(name_x - TILE), NAME_Y - TILE / 2,
                           static_cast<std::int16_t>(name_x + name_width + TILE - 1), NAME_Y + 16 * TILE - 1};
    gfx_fill_box(board.x1, board.y1, board.x2, board.y2, ink::NIGHT[0]);
    for (int gx = board.x1; gx <= board.x2 + 1; gx += TILE) {
        gfx_vline(static_cast<std::int16_t>(gx - 1), board.y1, static_cast<std::uint16_t>(board.y2 - board.y1 + 1),
                  152);
    }
    for (int gy = board.y1; gy <= board.y2 + 1; gy += TILE) {
        gfx_hline(board.x1, static_cast<std::int16_t>(gy - 1), static_cast<std::uint16_t>(board.x2 - board.x1 + 1),
                  152);
    }
    gfx_box_outline(static_cast<std::int16_t>(board.x1 - 2), static_cast<std::int16_t>(board.y1 - 2), board.x2,
                    board.y2, ink::PLATE_SHADE);
    letter_enlarged(name_x, NAME_Y, NAME, TILE, paint_tile_shadow);
    letter_enlarged(name_x, NAME_Y, NAME, TILE, paint_gold_tile);

    constexpr auto KIND = u8"그림 논리 퍼즐"_johab;
    letter_shadowed((320 - letter_width(KIND)) / 2, 10, KIND, 117);

    // Eleven cells, as wide as the board, in the three looks.
    paint_cell_strip(72, 140, 11, "12010221012");

    constexpr auto PRESS = u8"아무 키나 누르세요"_johab;
    letter_gradient((320 - letter_width(PRESS)) / 2, 170, PRESS, 16);
}
