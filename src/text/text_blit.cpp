#include <cstdint>

#include "gfx/screen.h"
#include "text/text.h"

namespace {

// Writes the set bits of a glyph `bytes_per_row` bytes wide; row r in colour + r * step. Rows and columns that
// fall off the page are masked out once, so the inner loop tests no coordinates.
template <int BYTES_PER_ROW>
void blit(int x, int y, const std::uint8_t* glyph, int colour, int step) {
    constexpr int WIDTH = BYTES_PER_ROW * 8;
    const ScreenPage page = gfx_page_address(gfx_current_page);
    std::uint32_t on_page = 0;
    for (int col = 0; col < WIDTH; ++col) {
        if (x + col >= 0 && x + col < SCREEN_WIDTH) {
            on_page |= 1u << (WIDTH - 1 - col);
        }
    }
    const int first_row = y < 0 ? -y : 0;
    const int end_row = y > SCREEN_HEIGHT - 16 ? SCREEN_HEIGHT - y : 16;
    for (int r = first_row; r < end_row; ++r) {
        std::uint32_t bits = 0;
        for (int b = 0; b < BYTES_PER_ROW; ++b) {
            bits = bits << 8 | glyph[r * BYTES_PER_ROW + b];
        }
        bits &= on_page;
        const auto row_colour = static_cast<std::uint8_t>(colour + r * step);
        const int row_start = (y + r) * SCREEN_WIDTH + x;
        for (int col = 0; col < WIDTH; ++col) {
            if (bits >> (WIDTH - 1 - col) & 1) {
                page[static_cast<std::size_t>(row_start + col)] = row_colour;
            }
        }
    }
}

}  // namespace

void text_blit_8x16(std::int16_t x, std::int16_t y, const Glyph8& glyph, std::int16_t colour) {
    blit<1>(x, y, glyph.data(), colour, 0);
}

void text_blit_16x16(std::int16_t x, std::int16_t y, const Glyph16& glyph, std::int16_t colour) {
    blit<2>(x, y, glyph.data(), colour, 0);
}

void text_blit_8x16_gradient(std::int16_t x, std::int16_t y, const Glyph8& glyph, std::int16_t colour) {
    blit<1>(x, y, glyph.data(), colour, 1);
}

void text_blit_16x16_gradient(std::int16_t x, std::int16_t y, const Glyph16& glyph, std::int16_t colour) {
    blit<2>(x, y, glyph.data(), colour, 1);
}
