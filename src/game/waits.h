#pragma once
// The two waits of the game's screens. Both poll; a left button still held from an earlier click ends
// either of them at once, because the latch stays set while the button is down. Main line only.

// Until a key is read (every waiting key is taken with it) or the left button latch is set.
void game_wait_key_or_click();
// Until the left button latch is set; keys are not looked at and stay in the buffer.
void game_wait_left_button();
