#pragma once
// The game's own state between its screens: the play loop's button state of the current pass, the quit
// dialog's last answer, the sprites cut from the play screen and the pseudo-random generator. Main line only.
// The stage store, the board and the clues live in stages.h.
#include <array>
#include <cstdint>

#include "game/layout.h"
#include "gfx/image_block.h"

// game_buttons holds this after the editor ends; it matches no button test, so the rest of that pass
// ignores the mouse.
inline constexpr std::int16_t LEAVE_EDITOR = 10;

extern std::int16_t game_buttons;    // driver button mask of this pass (1 left, 2 right, 3 both), or LEAVE_EDITOR
extern std::int16_t game_pointer_x;  // pointer position read with game_buttons, screen pixels
extern std::int16_t game_pointer_y;
extern std::int16_t game_quit_answer;  // the last quit dialog's answer: 1 = yes

// One block per cell value (filled, marked, plain) and per clue value 0..11; cut once at start-up and kept
// for the whole run.
extern std::array<ImageBlock, 3> cell_sprites;
extern std::array<ImageBlock, DIGIT_COUNT> digit_sprites;

// Puts all of the above back to the start: buttons and pointer 0, answer 0, no sprites, generator seed 1.
void game_state_init();

// The standard pseudo-random generator of the C library's reference form: values 0..32767, the same
// sequence for the same seed on every machine.
void game_srand(std::uint16_t seed);
std::int16_t game_rand();
