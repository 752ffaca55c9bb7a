// Picture 2, the ending: fireworks over the night sky and a word of praise in gold tiles.
#include <array>
#include <cmath>
#include <cstdint>

#include "brush.h"
#include "inks.h"
#include "lettering.h"
#include "pictures.h"
#include "sky.h"
#include "text/johab.h"

namespace {

// One burst: rays of dots from the centre, bright near their tips, in one hue of the palette's circle.
struct Burst {
    int x;
    int y;
    int radius;
    std::uint8_t hue;    // 232..254: the circle of hues
    std::uint8_t tint;   // a light tint of the same hue for the tips
};

void paint_burst(const Burst& burst) {
    constexpr int RAYS = 16;
    constexpr double PI = 3.14159265358979323846;
    for (int ray = 0; ray < RAYS; ++ray) {
        const double angle = 2.0 * PI * ray / RAYS + (burst.x % 7) * 0.05;
        for (int step = burst.radius / 4; step <= burst.radius; step += 2) {
            const int px = burst.x + static_cast<int>(std::lround(std::cos(angle) * step));
            const int py = burst.y + static_cast<int>(std::lround(std::sin(angle) * step * 0.9));
            paint_pixel(px, py, step > burst.radius * 3 / 4 ? burst.tint : burst.hue);
        }
        const int tx = burst.x + static_cast<int>(std::lround(std::cos(angle) * (burst.radius + 3)));
        const int ty = burst.y + static_cast<int>(std::lround(std::sin(angle) * (burst.radius + 3) * 0.9));
        paint_pixel(tx, ty, ink::WHITE);
    }
    paint_disc(burst.x, burst.y, 1, burst.tint);
}

}  // namespace

void paint_ending_picture() {
    paint_night_sky();

    constexpr std::array<Burst, 5> BURSTS{{
        {52, 40, 30, 232, 49},
        {268, 34, 28, 244, 129},
        {160, 26, 22, 236, 66},
        {92, 150, 20, 240, 89},
        {236, 146, 24, 250, 178},
    }};
    for (const Burst& burst : BURSTS) paint_burst(burst);

    constexpr auto PRAISE = u8"축하합니다!"_johab;
    constexpr int TILE = 3;
    const int praise_width = letter_width(PRAISE) * TILE;
    const int praise_x = (320 - praise_width) / 2;
    letter_enlarged(praise_x, 64, PRAISE, TILE, paint_tile_shadow);
    letter_enlarged(praise_x, 64, PRAISE, TILE, paint_gold_tile);

    constexpr auto WELL_DONE = u8"참 잘했어요! 다음 판도 힘내세요"_johab;
    letter_shadowed((320 - letter_width(WELL_DONE)) / 2, 122, WELL_DONE, ink::WHITE);

    paint_cell_strip(72, 176, 11, "0");
}
