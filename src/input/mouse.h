#pragma once
// Mouse module: the driver's pointer as the game sees it, in screen pixels, with a cursor the module draws
// itself on page 0, button latches kept by the event handler, and six hook slots the handler calls.
//
// Contexts: the event handler (and every hook) runs in interrupt context, which here means on the main line
// inside a platform call that delivers mouse events (a state query, a key poll, a wait); never while another
// event is being handled. The main line reads the state words below without locking.
#include <array>
#include <cstdint>

#include "gfx/image_block.h"

// A hook: no arguments, no result, called at interrupt time from inside the event handler.
using MouseHook = void (*)();

inline constexpr std::size_t MOUSE_BLOCK_BYTES = 260;  // an ImageBlock of at most 16 x 16 pixels
inline constexpr int MOUSE_CURSOR_SIZE = 16;           // the square saved under the cursor, in pixels

// Module state (flags are 0 or 1), in one place so that mouse_init puts it back by value.
struct MouseModule {
    std::uint16_t installed = 0;           // 1 from mouse_init until mouse_shutdown
    std::int16_t x = 0;                    // screen pixels, 0..319: where the cursor is or would be drawn
    std::int16_t y = 0;                    // screen pixels, 0..199
    std::uint16_t cursor_shown = 0;        // 1 while the cursor is drawn on page 0 (a flag, not a count)
    std::uint16_t double_click_ticks = 3;  // double-click interval in BIOS ticks (3, about 165 ms)
    std::uint16_t moved = 0;               // 1 if the last event changed the position
    std::uint16_t left_down = 0;           // latch: set by the left button alone, cleared by a release
    std::uint16_t right_down = 0;          // latch: set by the right button alone or both, cleared by a release
    std::uint16_t double_clicked = 0;      // latch: set by a double click, cleared by motion or a release
    std::uint16_t dragging = 0;            // 1 if the last event was a motion with a button held
    std::uint16_t release_tick = 0;        // low word of the BIOS tick counter at the last clean release
    std::uint16_t click_armed = 0;         // 1 after a left press; cleared by motion
    std::array<std::uint8_t, MOUSE_BLOCK_BYTES> cursor_image{};  // the cursor's ImageBlock; the arrow at start
    std::array<std::uint8_t, MOUSE_BLOCK_BYTES> save_under{};    // page 0 under the drawn cursor

    // Hook slots, null when empty. Any code may fill or empty them at any time; mouse_init empties them all.
    MouseHook on_move = nullptr;          // after an event that moved the pointer, cursor redrawn, position kept
    MouseHook on_left = nullptr;          // on every event with the left button alone held, motion included
    MouseHook on_right = nullptr;         // on every event with the right button alone held
    MouseHook on_both = nullptr;          // on every event with left and right held
    MouseHook on_double_click = nullptr;  // when a double click is recognised
    MouseHook on_drag = nullptr;          // on a motion with any button held, before the cursor is redrawn
};
extern MouseModule mouse_module;

// The state words and hook slots by the names the game uses.
inline std::uint16_t& mouse_installed = mouse_module.installed;
inline std::int16_t& mouse_x = mouse_module.x;
inline std::int16_t& mouse_y = mouse_module.y;
inline std::uint16_t& mouse_cursor_shown = mouse_module.cursor_shown;
inline std::uint16_t& mouse_double_click_ticks = mouse_module.double_click_ticks;
inline std::uint16_t& mouse_moved = mouse_module.moved;
inline std::uint16_t& mouse_left_down = mouse_module.left_down;
inline std::uint16_t& mouse_right_down = mouse_module.right_down;
inline std::uint16_t& mouse_double_clicked = mouse_module.double_clicked;
inline std::uint16_t& mouse_dragging = mouse_module.dragging;
inline std::uint16_t& mouse_release_tick = mouse_module.release_tick;
inline std::uint16_t& mouse_click_armed = mouse_module.click_armed;
inline std::array<std::uint8_t, MOUSE_BLOCK_BYTES>& mouse_cursor_image = mouse_module.cursor_image;
inline std::array<std::uint8_t, MOUSE_BLOCK_BYTES>& mouse_save_under = mouse_module.save_under;
inline MouseHook& mouse_on_move = mouse_module.on_move;
inline MouseHook& mouse_on_left = mouse_module.on_left;
inline MouseHook& mouse_on_right = mouse_module.on_right;
inline MouseHook& mouse_on_both = mouse_module.on_both;
inline MouseHook& mouse_on_double_click = mouse_module.on_double_click;
inline MouseHook& mouse_on_drag = mouse_module.on_drag;

// Main line. Empties the hooks, resets the driver, registers the event handler for motion and the left and
// right buttons, sets mouse_installed. The cursor stays hidden. Puts every state word back to its start value.
void mouse_init();
// Main line. Resets the driver (no more events), hides the cursor, clears mouse_installed.
void mouse_shutdown();
// Main line. Draws the cursor at the driver's position, unless it is shown already.
void mouse_show_cursor();
// Main line. Puts back what the cursor covered, unless it is hidden already.
void mouse_hide_cursor();
// Main line. Copies `image` (at most 16 x 16; larger blocks are cut to their top-left 16 x 16) as the cursor;
// a shown cursor is redrawn with it at the driver's position. The caller keeps its block.
void mouse_set_cursor_image(ImageBlockView image);
// Main line. The driver's buttons (mask: 1 left, 2 right, 4 middle); its position in screen pixels through
// x and y. Does not change mouse_x, mouse_y.
std::uint16_t mouse_get_state(std::int16_t* x, std::int16_t* y);
// 1 if x1 <= mouse_x <= x2 and y1 <= mouse_y <= y2 (screen pixels, inclusive), else 0. Either context.
std::uint16_t mouse_in_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Main line. 1 if every button of `mask` is held now, else 0.
std::uint16_t mouse_buttons_down(std::uint16_t mask);
// Main line. Moves the pointer to (x, y) in screen pixels; a shown cursor follows.
void mouse_set_position(std::int16_t x, std::int16_t y);
// Main line. Confines the pointer to the rectangle (screen pixels, inclusive), cut to the clip window.
void mouse_set_limits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Main line. Mickeys per 8 pixels: vertical first, then horizontal.
void mouse_set_ratio(std::int16_t vertical, std::int16_t horizontal);
// Main line. Horizontal and vertical speed, and the double-speed threshold.
void mouse_set_sensitivity(std::int16_t horizontal, std::int16_t vertical, std::int16_t threshold);

// Interrupt context: the driver calls it once per event with the button mask and the position in driver
// units (x 0..639, y 0..199).
void mouse_event_handler(std::uint16_t buttons, std::uint16_t x, std::uint16_t y);
