#include "game/waits.h"

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/devices/clock.h"

void game_wait_key_or_click() {
    while (kbd_poll() == 0 && mouse_left_down == 0) {}
}

void game_wait_left_button() {
    // The latch is set by the mouse event handler, which runs inside the host's event delivery.
    while (mouse_left_down == 0) {
        pc_clock_idle();
    }
}
