#pragma once
// The check's two sounds on the PC speaker. Main line only.

// The BIOS bell: a short beep for a wrong board. Returns when it is over.
void game_bell();
// The solved stage's rising tone: 50 steps of 10 ms at 0, 2, 4, ... 98 Hz, the speaker off between steps.
// Frequencies of 18 Hz and below do not fit the timer's divisor and are not programmed, so the tone opens
// with 100 ms of silence and climbs from 20 Hz.
void game_rising_tone();
