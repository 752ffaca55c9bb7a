#pragma once
// Cutting the game's sprites from the play screen. Main line only.

// With picture 1 on the screen and the cursor hidden: cuts the 12 clue digits, the 3 cell looks and the
// cursor shape, blackens the strip that held the digits and the cursor, and hands the shape to the mouse.
void game_capture_sprites();
