/*
 * Asks the quit question in a window over the screen and loops on keys until Enter returns the
 * highlighted answer. The mouse never touches the choice directly: the move hook plants arrow keys
 * and the click hook plants Enter, so both go through the same loop. The two hooks share one flag,
 * set by movement and read by the click.
 */
#include "dialog/quit_dialog.h"

#include "gfx/framed_window.h"
#include "gfx/screen.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "text/johab.h"
#include "text/text.h"

std::int16_t quit_pointer_on_choice = 0;

namespace {

constexpr auto QUESTION = u8"정말 종료하시겠습니까?"_johab;
// Four spaces, yes, eight spaces, no: yes covers x = 104..119 and no x = 184..231.
constexpr auto CHOICES = u8"    네        아니요"_johab;

constexpr std::uint16_t HIGHLIGHT = 9;
constexpr std::uint16_t FACE = 7;

void draw_highlight(std::int16_t choice, std::uint16_t colour) {
    const std::int16_t x = QUIT_CHOICE_X[static_cast<std::size_t>(choice)];
    gfx_box_outline(x, 101, static_cast<std::int16_t>(x + 50), 119, colour);
}

void hide_cursor() {
    if (mouse_installed != 0) mouse_hide_cursor();
}

void show_cursor() {
    if (mouse_installed != 0) mouse_show_cursor();
}

}  // namespace

void dialog_init() { quit_pointer_on_choice = 0; }

std::int16_t dialog_confirm_quit() {
    std::int16_t choice = 0;
    FramedWindow window;
    hide_cursor();
    gfx_open_window(64, 72, 256, 127, window);
    text_draw_shadowed(72, 80, QUESTION, 15, 1);
    text_draw_shadowed(72, 102, CHOICES, 14, 1);
    draw_highlight(choice, HIGHLIGHT);
    show_cursor();
    KeyCode key = 0;
    do {
        key = kbd_get_key();
        hide_cursor();
        // Paints over the old outline while choice still names it; after the change it would stay
        // on the screen.
        draw_highlight(choice, FACE);
        if (key == KEY_LEFT) choice = 1;
        if (key == KEY_RIGHT) choice = 0;
        draw_highlight(choice, HIGHLIGHT);
        show_cursor();
    } while (key != KEY_ENTER);
    hide_cursor();
    gfx_close_window(window);
    show_cursor();
    return choice;
}

void game_quit_move_hook() {
    // The bounds are exclusive, so only points inside the outline count: for yes, x 89..137 and y
    // 102..118.
    if (mouse_y > 101 && mouse_y < 119) {
        if (mouse_x > 88 && mouse_x < 138) {
            kbd_stuff_key(KEY_LEFT);
            quit_pointer_on_choice = 1;
            return;
        }
        if (mouse_x > 183 && mouse_x < 233) {
            kbd_stuff_key(KEY_RIGHT);
            quit_pointer_on_choice = 1;
            return;
        }
    }
    quit_pointer_on_choice = 0;
}

void game_quit_click_hook() {
    // A click elsewhere plants nothing, and the dialog keeps waiting.
    if (quit_pointer_on_choice == 1) {
        kbd_stuff_key(KEY_ENTER);
        gfx_wait_ms(200);
    }
}
