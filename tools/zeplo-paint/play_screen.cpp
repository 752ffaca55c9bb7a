// Picture 1, the play screen. The game cuts its sprites from here and draws the board, the clues and the
// stage bar over it, so everything the game cuts lies exactly at the rectangles of game/layout.h.
#include <array>

#include "brush.h"
#include "game/layout.h"
#include "game/stages.h"
#include "gfx/screen.h"
#include "inks.h"
#include "lettering.h"
#include "pictures.h"
#include "text/johab.h"

namespace {

// The clue digits 0..11, 5 x 7 each: six rows of ink and a free bottom row, so that the column clues,
// stacked 7 pixels apart, keep a line between them. '#' is ink, 'k' opaque black: digit 11's right column
// is also the cursor's left edge (the two rectangles share the column x = 68). 10 and 11 have two figures in
// the five columns: a bare stem for the first, then a 0 with square corners, so that its hole shows, or the
// 1 of digit 1 itself, flag and foot, so that neither reads as bars.
constexpr std::array<std::array<const char*, 7>, DIGIT_COUNT> DIGITS{{
    {".##..", "#..#.", "#..#.", "#..#.", "#..#.", ".##..", "....."},
    {".#...", "##...", ".#...", ".#...", ".#...", "###..", "....."},
    {".##..", "#..#.", "...#.", "..#..", ".#...", "####.", "....."},
    {"###..", "...#.", ".##..", "...#.", "...#.", "###..", "....."},
    {"..#..", ".##..", "#.#..", "####.", "..#..", "..#..", "....."},
    {"####.", "#....", "###..", "...#.", "...#.", "###..", "....."},
    {".##..", "#....", "###..", "#..#.", "#..#.", ".##..", "....."},
    {"####.", "...#.", "..#..", "..#..", ".#...", ".#...", "....."},
    {".##..", "#..#.", ".##..", "#..#.", "#..#.", ".##..", "....."},
    {".##..", "#..#.", "#..#.", ".###.", "...#.", ".##..", "....."},
    {"#.###", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.###", "....."},
    {"#..#k", "#.##k", "#..#k", "#..#k", "#..#k", "#.###", "....."},
}};

// The 10 x 10 arrow: 'k' its opaque black outline, 'w' the white inside, '.' colour 0 (transparent).
constexpr std::array<const char*, 10> CURSOR{
    "k.........", "kk........", "kwk.......", "kwwk......", "kwwwk.....",
    "kwwwwk....", "kwwwwwk...", "kwwwwwwk..", "kwwkkkkkk.", "kkk.......",
};

constexpr PlateColours SILVER{ink::PLATE_OUTLINE, ink::PLATE_LIGHT, ink::PLATE_FACE, ink::PLATE_SHADE};

void paint_ground() {
    paint_vertical_ramp({0, 0, 319, 199}, ink::NIGHT);
    // The clue areas are black, as the game leaves them after clearing.
    gfx_fill_box(ROW_CLUE_AREA.x1, ROW_CLUE_AREA.y1, ROW_CLUE_AREA.x2, ROW_CLUE_AREA.y2, ink::BLACK);
    gfx_fill_box(COLUMN_CLUE_AREA.x1, COLUMN_CLUE_AREA.y1, COLUMN_CLUE_AREA.x2, COLUMN_CLUE_AREA.y2, ink::BLACK);
}

void paint_board() {
    // A dark rim where the board meets the ground; its right and lower sides are the black clue areas.
    gfx_box_outline(BOARD_X - 1, BOARD_Y - 1, BOARD_RECT.x2 + 2, BOARD_RECT.y2 + 2, ink::OPAQUE_BLACK);
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) {
            paint_cell(BOARD_X + CELL_PITCH_X * c, BOARD_Y + CELL_PITCH_Y * r, CELL_PLAIN);
        }
    }
}

void paint_help_button() {
    const ScreenRect plate{2, 2, 73, 43};
    paint_plate(plate, SILVER);
    // A round blue badge with a question mark over the word.
    constexpr int BADGE_X = 37;
    constexpr int BADGE_Y = 13;
    paint_disc(BADGE_X, BADGE_Y, 9, ink::BLUE_SHADE);
    paint_disc(BADGE_X, BADGE_Y, 8, ink::BLUE_FACE);
    paint_disc(BADGE_X - 1, BADGE_Y - 1, 5, ink::BLUE_LIGHT);
    paint_disc(BADGE_X, BADGE_Y, 5, ink::BLUE_FACE);
    letter_shadowed(BADGE_X - 4, BADGE_Y - 8, "?", ink::WHITE);
    letter_shadowed(14, 24, u8"도움말"_johab, 153, ink::WHITE);
}

void paint_sprite_sheet() {
    // The digits and the cursor sit in a black slot; start-up blackens the strip after cutting them.
    paint_inset({9, 54, 77, 65}, ink::OPAQUE_BLACK, ink::PLATE_SHADE, ink::BLACK);
    const std::array<std::uint8_t, 2> digit_inks{ink::DIGIT, ink::OPAQUE_BLACK};
    for (int i = 0; i < DIGIT_COUNT; ++i) {
        paint_bitmap(DIGIT_X + DIGIT_W * i, DIGIT_Y, DIGITS[static_cast<std::size_t>(i)], "#k", digit_inks);
    }
    const std::array<std::uint8_t, 2> cursor_inks{ink::OPAQUE_BLACK, ink::WHITE};
    paint_bitmap(CURSOR_RECT.x1, CURSOR_RECT.y1, CURSOR, "kw", cursor_inks);
}

void paint_edit_button() {
    // The ㄱ-shaped block: three cells across, one down on the right. Its first two cells are the marked and
    // the filled look that start-up cuts.
    const int top = EDIT_BUTTON_RECT.y1;
    paint_cell(42, top + CELL_PITCH_Y, CELL_MARKED);
    gfx_hline(42, static_cast<std::int16_t>(EDIT_BUTTON_RECT.y2), CELL_SPRITE_W, ink::GRID);
    paint_cell(10, top, CELL_MARKED);
    paint_cell(26, top, CELL_FILLED);
    paint_cell(42, top, CELL_MARKED);
    // A drop shadow to the right, inside the button.
    gfx_vline(59, static_cast<std::int16_t>(top + 2), 26, ink::OPAQUE_BLACK);
    gfx_hline(11, static_cast<std::int16_t>(top + CELL_SPRITE_H), 31, ink::OPAQUE_BLACK);
}

void paint_check_button() {
    const ScreenRect r = CHECK_BUTTON_RECT;
    paint_plate(r, {ink::PLATE_OUTLINE, ink::GOLD[0], ink::GOLD[1], ink::GOLD[3]});
    letter_check_label(r.x1 + 3, r.y1 + 10);
}

void paint_quit_button() {
    const ScreenRect r = QUIT_BUTTON_RECT;
    paint_plate(r, {ink::PLATE_OUTLINE, 50, 36, 41});
    letter_shadowed(r.x1 + 7, r.y1 + 8, u8"끝내기"_johab, ink::WHITE);
}

}  // namespace

void paint_cell(int x, int y, int value) {
    const bool blue = value == CELL_MARKED;
    const std::uint8_t light = blue ? ink::BLUE_LIGHT : ink::TILE_LIGHT;
    const std::uint8_t face = blue ? ink::BLUE_FACE : ink::TILE_FACE;
    const std::uint8_t shade = blue ? ink::BLUE_SHADE : ink::TILE_SHADE;
    const auto x1 = static_cast<std::int16_t>(x);
    const auto y1 = static_cast<std::int16_t>(y);
    const auto x2 = static_cast<std::int16_t>(x + CELL_SPRITE_W - 1);
    const auto y2 = static_cast<std::int16_t>(y + CELL_SPRITE_H - 1);
    gfx_fill_box(x1, y1, x2, y2, face);
    gfx_hline(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1), CELL_SPRITE_W - 3, light);
    gfx_vline(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 2), CELL_SPRITE_H - 4, light);
    gfx_hline(static_cast<std::int16_t>(x + 2), static_cast<std::int16_t>(y2 - 1), CELL_SPRITE_W - 3, shade);
    gfx_vline(static_cast<std::int16_t>(x2 - 1), static_cast<std::int16_t>(y + 2), CELL_SPRITE_H - 4, shade);
    gfx_box_outline(x1, y1, x2, y2, ink::GRID);
    if (value == CELL_FILLED) {
        const int cx = x + CELL_SPRITE_W / 2;
        const int cy = y + CELL_SPRITE_H / 2;
        paint_disc(cx + 1, cy + 1, 3, ink::TILE_SHADE);
        paint_disc(cx, cy, 3, ink::DOT_RIM);
        paint_disc(cx, cy, 2, ink::DOT_BODY);
        paint_pixel(cx - 1, cy - 1, ink::DOT_SHINE);
        paint_pixel(cx - 1, cy - 2, ink::DOT_SHINE);
        paint_pixel(cx - 2, cy - 1, ink::DOT_SHINE);
    }
}

void paint_play_screen() {
    paint_ground();
    paint_board();
    paint_help_button();
    paint_sprite_sheet();
    paint_edit_button();
    paint_check_button();
    paint_quit_button();
}
