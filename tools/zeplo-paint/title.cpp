// Picture 0, the title: the game's name spelt in gold board tiles over the night sky, a strip of the board's
// three cell looks beneath it.
#include "brush.h"
#include "inks.h"
#include "lettering.h"
#include "pictures.h"
#include "sky.h"
#include "text/johab.h"

void paint_title_picture() {
    paint_night_sky();

    constexpr auto NAME = u8"제플로"_johab;
    constexpr int TILE = 6;
    const int name_width = letter_width(NAME) * TILE;
    const int name_x = (320 - name_width) / 2;
    constexpr int NAME_Y = 34;
    letter_enlarged(name_x, NAME_Y, NAME, TILE, paint_tile_shadow);
    letter_enlarged(name_x, NAME_Y, NAME, TILE, paint_gold_tile);

    constexpr auto KIND = u8"그림 논리 퍼즐"_johab;
    letter_shadowed((320 - letter_width(KIND)) / 2, 10, KIND, 117);

    // Eleven cells, as wide as the board, in the three looks.
    paint_cell_strip(72, 140, 11, "12010221012");

    constexpr auto PRESS = u8"아무 키나 누르세요"_johab;
    letter_gradient((320 - letter_width(PRESS)) / 2, 170, PRESS, 16);
}
