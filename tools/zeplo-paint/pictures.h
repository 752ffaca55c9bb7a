#pragma once
// The three pictures of zeplo.gpg, each drawn onto the current page (page 1 serves as a scratch page for
// lettering that is enlarged). One careful hand: the same night-blue ground, silver plates with a lit top
// edge, red dots and blue tiles of the board, and gold for the lettering.
void paint_title_picture();   // picture 0: the game's name spelt in board cells
void paint_play_screen();     // picture 1: the play screen with its buttons and the sprite sheet
void paint_ending_picture();  // picture 2: fireworks over the board for a solved run

// The desktop icon, ICON_SIZE pixels square at the page's top-left corner.
inline constexpr int ICON_SIZE = 64;
void paint_icon();

// The cell looks of the board, 17 x 15 pixels with the grid lines on all four sides; value as the cells.
void paint_cell(int x, int y, int value);
