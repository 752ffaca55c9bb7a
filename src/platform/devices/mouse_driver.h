#pragma once
// Mouse driver device: the resident driver of INT 33h as the mouse module uses it.
// Positions are driver units: x 0..639 (two units per screen pixel in mode 13h), y 0..199.
// Buttons are the driver's mask: bit 0 left, bit 1 right, bit 2 middle.
// Main line only; the handler below is called on the main line too (see host.h: mouse events).
#include <cstdint>

// Event handler: buttons (mask), x and y in driver units, as the driver passes them in BX, CX and DX.
using MouseEventHandler = void (*)(std::uint16_t buttons, std::uint16_t x, std::uint16_t y);

inline constexpr std::uint16_t MOUSE_EVENT_MOTION = 0x01;  // event mask bits of function 0Ch
inline constexpr std::uint16_t MOUSE_EVENT_LEFT_DOWN = 0x02;
inline constexpr std::uint16_t MOUSE_EVENT_LEFT_UP = 0x04;
inline constexpr std::uint16_t MOUSE_EVENT_RIGHT_DOWN = 0x08;
inline constexpr std::uint16_t MOUSE_EVENT_RIGHT_UP = 0x10;
inline constexpr std::uint16_t MOUSE_EVENT_MIDDLE_DOWN = 0x20;
inline constexpr std::uint16_t MOUSE_EVENT_MIDDLE_UP = 0x40;

// Function 00h: reset. Drops the handler, sets the ranges to x 0..639, y 0..199, ratio 8/16 and
// sensitivity 50/50/50, and returns true when a pointing device is present. The pointer keeps its position,
// clamped to the new ranges. Without a device: false, and every later query reports no button held.
bool pc_mouse_reset();

struct MouseDriverState {
    std::uint16_t buttons;  // mask, bit 0 left, bit 1 right, bit 2 middle
    std::uint16_t x;        // driver units, within the horizontal range
    std::uint16_t y;        // driver units, within the vertical range
};
// Function 03h: the position and buttons as of now. Delivers pending host events first.
MouseDriverState pc_mouse_state();

// Function 04h: move the pointer (clamped to the ranges). The window host moves the host pointer to match.
// Generates no event.
void pc_mouse_set_position(std::uint16_t x, std::uint16_t y);

// Functions 07h and 08h: the ranges, inclusive, in driver units; min and max are swapped if given in the wrong
// order. The position is clamped to them at once.
void pc_mouse_set_x_range(std::uint16_t min, std::uint16_t max);
void pc_mouse_set_y_range(std::uint16_t min, std::uint16_t max);

// Function 0Ch: the handler and the event mask that selects which events reach it (bits above).
// A null handler or a zero mask delivers nothing.
void pc_mouse_set_handler(std::uint16_t event_mask, MouseEventHandler handler);

// Function 0Fh: mickeys per 8 pixels, horizontal and vertical (1..32767). Function 1Ah: speeds and the
// double-speed threshold. The window host scales relative host motion by them; absolute host positions
// (the usual case) ignore them, as a mouse integration driver does.
void pc_mouse_set_ratio(std::uint16_t horizontal, std::uint16_t vertical);
void pc_mouse_set_sensitivity(std::uint16_t horizontal, std::uint16_t vertical, std::uint16_t threshold);
