#pragma once
// The night sky that the title and the ending share: the blue ground and a fixed scatter of stars.
void paint_night_sky();
// A gold tile for enlarged lettering: lit top and left, shaded bottom and right, a one-pixel gap around.
void paint_gold_tile(int x, int y, int size, unsigned char source);
// A solid square of gold face, for lettering that paint_bevel_shapes then shades.
void paint_gold_block(int x, int y, int size, unsigned char source);
// Its drop shadow, two pixels down and right.
void paint_tile_shadow(int x, int y, int size, unsigned char source);
// A strip of n board cells from (x, y) whose looks follow `values` (cell values, repeated as needed).
void paint_cell_strip(int x, int y, int n, const char* values);
