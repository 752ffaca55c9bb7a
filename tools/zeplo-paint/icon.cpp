// The desktop icon, 64 x 64: a small board whose blue cells draw the ㄱ-shaped block of the edit button,
// with two red dots, on a night-blue plate.
#include "brush.h"
#include "gfx/screen.h"
#include "inks.h"
#include "pictures.h"

namespace {

constexpr int PITCH = 19;
constexpr int ORIGIN = 4;

void icon_cell(int column, int row, char look) {
    const int x = ORIGIN + PITCH * column;
    const int y = ORIGIN + PITCH * row;
    const bool blue = look == 'b';
    const auto x1 = static_cast<std::int16_t>(x);
    const auto y1 = static_cast<std::int16_t>(y);
    const auto x2 = static_cast<std::int16_t>(x + PITCH);
    const auto y2 = static_cast<std::int16_t>(y + PITCH);
    paint_plate({x1, y1, x2, y2}, {ink::GRID, blue ? ink::BLUE_LIGHT : ink::TILE_LIGHT,
                                   blue ? ink::BLUE_FACE : ink::TILE_FACE, blue ? ink::BLUE_SHADE : ink::TILE_SHADE});
    if (look == 'r') {
        const int c = PITCH / 2;
        paint_disc(x + c + 1, y + c + 1, 5, ink::TILE_SHADE);
        paint_disc(x + c, y + c, 5, ink::DOT_RIM);
        paint_disc(x + c, y + c, 4, ink::DOT_BODY);
        paint_disc(x + c - 2, y + c - 2, 1, ink::DOT_SHINE);
    }
}

}  // namespace

void paint_icon() {
    paint_vertical_ramp({0, 0, ICON_SIZE - 1, ICON_SIZE - 1}, ink::NIGHT);
    constexpr const char* LOOKS[3] = {"bbb", "rpb", "prb"};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) icon_cell(column, row, LOOKS[row][column]);
    }
}
