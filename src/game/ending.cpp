#include "game/ending.h"

#include "game/songs.h"
#include "game/waits.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "input/mouse.h"

void game_show_ending() {
    mouse_hide_cursor();
    gfx_copy_page(0, 1);
    game_play_song(ENDING_SONG);
    gfx_load_picture(PICTURE_FILE, ENDING_PICTURE);
    mouse_show_cursor();
    // A button still held from the click that solved the stage closes the screen at once.
    game_wait_left_button();
    gfx_wait_ms(200);
    mouse_hide_cursor();
    gfx_apply_palette();
    gfx_copy_page(1, 0);
    mouse_show_cursor();
}
