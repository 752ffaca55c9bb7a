// The graphics module's state, in one place, and the init that puts it back to its start values.
#include "gfx/image_block.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

constinit std::uint16_t gfx_current_page = 0;
constinit std::uint16_t gfx_page_count = 0;
constinit ClipWindow gfx_clip{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
constinit std::uint8_t gfx_transparent = 255;
constinit Palette gfx_palette = BUILTIN_PALETTE;
constinit std::uint16_t gfx_palette_to_dac = 1;

void gfx_init() {
    gfx_free_pages();
    gfx_current_page = 0;
    gfx_page_count = 0;
    gfx_clip = ClipWindow{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    gfx_transparent = 255;
    gfx_palette = BUILTIN_PALETTE;
    gfx_palette_to_dac = 1;
}
