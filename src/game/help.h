#pragma once
// The two help screens: 1 for play mode, 2 for the editor. A help screen covers the whole screen, keeps what
// was there in page 1 and puts it back when the left button is pressed. Main line only.
#include <cstdint>

// kind 1 or 2; the callers pass no other value.
void game_show_help(std::int16_t kind);
