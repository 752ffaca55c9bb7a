// Writes the colour test card: the 256 entries of the built-in palette as a 16 x 16 grid of swatches, entry 0
// top left, sixteen entries a row, on a black ground, as an indexed 320 x 200 PNG with that palette.
#include <iostream>
#include <vector>

#include "gfx/builtin_palette.h"
#include "gfx/picture.h"
#include "platform/devices/video.h"
#include "platform/formats/png_image.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
constexpr int CELL_WIDTH = WIDTH / 16;  // 20
constexpr int CELL_HEIGHT = 12;         // 16 rows of 12 leave 8 rows: 4 above, 4 below
constexpr int TOP = (HEIGHT - 16 * CELL_HEIGHT) / 2;
constexpr std::uint8_t GROUND = 0;  // black

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_testcard OUT.png\n";
        return 2;
    }
    std::vector<std::uint8_t> pixels(WIDTH * HEIGHT, GROUND);
    for (int y = TOP; y < TOP + 16 * CELL_HEIGHT; ++y) {
        const int row = (y - TOP) / CELL_HEIGHT;
        for (int x = 0; x < WIDTH; ++x) {
            const int column = x / CELL_WIDTH;
            // A one-pixel gap of ground right of and below each swatch keeps neighbours apart.
            const bool gap = x % CELL_WIDTH == CELL_WIDTH - 1 || (y - TOP) % CELL_HEIGHT == CELL_HEIGHT - 1;
            pixels[static_cast<std::size_t>(y * WIDTH + x)] =
                gap ? GROUND : static_cast<std::uint8_t>(row * 16 + column);
        }
    }
    std::vector<std::uint8_t> palette(BUILTIN_PALETTE.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = pc_dac_to_8bit(BUILTIN_PALETTE[i]);
    }
    try {
        pc_png_write_indexed(argv[1], WIDTH, HEIGHT, pixels, palette);
    } catch (const PngError& error) {
        std::cerr << "make_testcard: " << error.message << '\n';
        return 1;
    }
    return 0;
}
