// Picture 2, the ending: fireworks over the night sky and a word of praise in bevelled gold.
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

// One burst: rays from the centre that brighten towards their tips, in one hue of the palette's circle,
// with a few sparks falling below.
struct Burst {
    int x;
    int y;
    int radius;
    std::uint8_t hue;   // 232..254: the circle of hues
    std::uint8_t tint;  // a light tint of the same hue
};

void paint_burst(const Burst& burst) {
    constexpr int RAYS = 20;
    constexpr double PI = 3.14159265358979323846;
    const auto at = [&](double angle, int distance, std::uint8_t colour) {
        paint_pixel(burst.x + static_cast<int>(std::lround(std::cos(angle) * distance)),
                    burst.y + static_cast<int>(std::lround(std::sin(angle) * distance * 0.85)), colour);
    };
    for (int ray = 0; ray < RAYS; ++ray) {
        const double angle = 2.0 * PI * ray / RAYS + (burst.x % 7) * 0.05;
        // Short and long rays alternate, so the burst looks round rather than like a wheel.
        const int reach = ray % 2 == 0 ? burst.radius : burst.radius * 3 / 4;
        for (int step = reach / 3; step <= reach; ++step) {
            const bool far = step > reach * 2 / 3;
            if (!far && step % 2 == 1) continue;
            at(angle, step, far ? burst.tint : burst.hue);
        }
        at(angle, reach + 2, ink::WHITE);
    }
    for (int spark = 0; spark < 6; ++spark) {
        const int sx = burst.x - burst.radius / 2 + spark * burst.radius / 5;
        const int sy = burst.y + burst.radius + 4 + (spark * 7) % 9;
        paint_pixel(sx, sy, burst.tint);
        paint_pixel(sx, sy + 3, burst.hue);
    }
    paint_disc(burst.x, burst.y, 2, burst.hue);
    paint_disc(burst.x, burst.y, 1, burst.tint);
    paint_pixel(burst.x, burst.y, ink::WHITE);
}

}  // namespace

void paint_ending_picture() {
    paint_night_sky();

    constexpr std::array<Burst, 5> BURSTS{{
        {52, 40, 30, 232, 49},
        {268, 36, 28, 244, 113},
        {160, 24, 20, 236, 66},
        {36, 160, 16, 240, 89},
        {284, 158, 16, 250, 177},
    }};
    for (const Burst& burst : BURSTS) paint_burst(burst);

    constexpr auto PRAISE = u8"축하합니다!"_johab;
    constexpr int TILE = 3;
    const int praise_width = (letter_width(PRAISE) + 1) * TILE;
    const int praise_x = (320 - praise_width) / 2;
    constexpr int PRAISE_Y = 62;
    letter_enlarged(praise_x, PRAISE_Y, PRAISE, TILE, paint_tile_shadow);
    letter_enlarged(praise_x, PRAISE_Y, PRAISE, TILE, paint_gold_block);
    paint_bevel_shapes({static_cast<std::int16_t>(praise_x), PRAISE_Y,
                        static_cast<std::int16_t>(praise_x + praise_width), PRAISE_Y + 16 * TILE},
                       ink::GOLD[1], ink::GOLD[0], ink::GOLD[3]);

    constexpr auto WELL_DONE = u8"참 잘했어요! 다음 판도 힘내세요"_johab;
    letter_shadowed((320 - letter_width(WELL_DONE)) / 2, 124, WELL_DONE, ink::WHITE);

    paint_cell_strip(72, 172, 11, "0");
}
