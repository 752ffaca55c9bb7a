#pragma once
// The colours the pictures share, as indices of the program palette.
#include <array>
#include <cstdint>

namespace ink {

inline constexpr std::uint8_t BLACK = 0;           // the clue areas (the game clears them to 0)
inline constexpr std::uint8_t OPAQUE_BLACK = 224;  // black that masked puts do not leave out
inline constexpr std::uint8_t WHITE = 15;

// The night-blue ground, dark to less dark (blue ramp 159..150).
inline constexpr std::array<std::uint8_t, 6> NIGHT = {159, 158, 157, 156, 155, 154};

// The board: grid lines, the plain tile, the blue tile and the red dot.
inline constexpr std::uint8_t GRID = 27;
inline constexpr std::uint8_t TILE_LIGHT = 16;
inline constexpr std::uint8_t TILE_FACE = 18;
inline constexpr std::uint8_t TILE_SHADE = 21;
inline constexpr std::uint8_t BLUE_LIGHT = 138;
inline constexpr std::uint8_t BLUE_FACE = 141;
inline constexpr std::uint8_t BLUE_SHADE = 146;
inline constexpr std::uint8_t DOT_RIM = 38;
inline constexpr std::uint8_t DOT_BODY = 32;
inline constexpr std::uint8_t DOT_SHINE = 50;

// Silver plates of the buttons.
inline constexpr std::uint8_t PLATE_OUTLINE = 224;
inline constexpr std::uint8_t PLATE_LIGHT = 16;
inline constexpr std::uint8_t PLATE_FACE = 20;
inline constexpr std::uint8_t PLATE_SHADE = 25;

// Gold lettering, light to dark, and the clue digits' pale yellow.
inline constexpr std::array<std::uint8_t, 4> GOLD = {65, 226, 227, 229};
inline constexpr std::uint8_t DIGIT = 66;

}  // namespace ink
