#pragma once
// Where things are on the play screen (picture 1): the board, the clue areas, the stage bar, the screen
// buttons and the sprite sheet that start-up cuts from the picture. The game and the paint program that
// draws the picture share these numbers. All rectangles are inclusive corners in screen pixels.
#include <array>
#include <cstdint>

struct ScreenRect {
    std::int16_t x1;
    std::int16_t y1;
    std::int16_t x2;
    std::int16_t y2;
};

// Board: cell (c, r) at (BOARD_X + CELL_PITCH_X * c, BOARD_Y + CELL_PITCH_Y * r); a cell sprite is one pixel
// wider and taller than the pitch, so it covers the grid lines it shares with its right and lower neighbours.
inline constexpr std::int16_t BOARD_X = 88;
inline constexpr std::int16_t BOARD_Y = 9;
inline constexpr std::int16_t CELL_PITCH_X = 16;
inline constexpr std::int16_t CELL_PITCH_Y = 14;
inline constexpr std::int16_t CELL_SPRITE_W = 17;
inline constexpr std::int16_t CELL_SPRITE_H = 15;
inline constexpr ScreenRect BOARD_RECT{88, 9, 263, 162};  // where the pointer marks cells

// Screen buttons, part of picture 1.
inline constexpr ScreenRect CHECK_BUTTON_RECT{8, 106, 71, 141};  // "제플로!!": judge the board
inline constexpr ScreenRect EDIT_BUTTON_RECT{8, 69, 60, 96};     // the ㄱ-shaped block of cells: the editor
inline constexpr ScreenRect HELP_BUTTON_RECT{0, 0, 75, 45};      // help screen
inline constexpr ScreenRect QUIT_BUTTON_RECT{9, 160, 70, 190};   // quit dialog

// Clues: row slot k of row r at (ROW_CLUE_X + 8k, ROW_CLUE_Y + 14r); column slot k < 5 of column c at
// (COLUMN_CLUE_X + 16c, COLUMN_CLUE_Y + 7k), the sixth beside the fifth because the screen ends at y = 199.
inline constexpr std::int16_t ROW_CLUE_X = 267;
inline constexpr std::int16_t ROW_CLUE_Y = 14;
inline constexpr std::int16_t COLUMN_CLUE_X = 94;
inline constexpr std::int16_t COLUMN_CLUE_Y = 165;
inline constexpr std::int16_t COLUMN_SIXTH_CLUE_X = 98;
inline constexpr std::int16_t COLUMN_SIXTH_CLUE_Y = 193;
inline constexpr ScreenRect ROW_CLUE_AREA{265, 0, 319, 199};
inline constexpr ScreenRect COLUMN_CLUE_AREA{94, 165, 319, 199};

// Stage bar at the right edge: play mode's is 5 pixels wide, the editor's 3; 2s + 2 pixels tall for stage s.
inline constexpr std::int16_t PLAY_BAR_X = 315;
inline constexpr std::int16_t EDITOR_BAR_X = 317;
inline constexpr std::uint16_t STAGE_BAR_COLOUR = 14;

// The sprite sheet in picture 1. Clue digit i (0..11) is the 5 x 7 block at (DIGIT_X + 5i, DIGIT_Y).
inline constexpr int DIGIT_COUNT = 12;
inline constexpr std::int16_t DIGIT_X = 9;
inline constexpr std::int16_t DIGIT_Y = 59;
inline constexpr std::int16_t DIGIT_W = 5;
inline constexpr std::int16_t DIGIT_H = 7;
// The cell looks, indexed by cell value: filled, marked, plain (the board's top-left cell).
inline constexpr std::array<ScreenRect, 3> CELL_SPRITE_RECTS{{
    {26, 69, 42, 83},
    {10, 69, 26, 83},
    {88, 9, 104, 23},
}};
// The 10 x 10 mouse cursor, colour 0 transparent, drawn without a hot-spot offset.
inline constexpr ScreenRect CURSOR_RECT{68, 54, 77, 63};
// The strip that held the digits and the cursor; start-up blackens it after cutting them.
inline constexpr ScreenRect SPRITE_STRIP_RECT{9, 54, 77, 64};
