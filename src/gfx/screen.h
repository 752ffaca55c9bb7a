#pragma once
// The 320 x 200 x 256-colour screen: the page table (the visible frame and up to three off-screen frames),
// the page that drawing goes to, whole-page copies, the elementary primitives, the clip window and the
// millisecond wait. Main line; the mouse event handler draws on page 0 through the image blocks.
//
// Coordinates are screen pixels (x 0..319, y 0..199), rectangles two inclusive corners with x1 <= x2 and
// y1 <= y2; colours are palette indices of which the low byte counts. The primitives here do not clip to the
// clip window. The game keeps every pixel on the page; pixels that a caller puts off the page anyway are
// simply not drawn, so no primitive ever writes outside a frame.
#include <cstdint>
#include <span>

inline constexpr int SCREEN_WIDTH = 320;                        // pixels per row
inline constexpr int SCREEN_HEIGHT = 200;                       // rows per page
inline constexpr int PAGE_SIZE = SCREEN_WIDTH * SCREEN_HEIGHT;  // 64,000 bytes, pixel (x, y) at y * 320 + x
inline constexpr std::uint16_t MAX_PAGES = 3;                   // off-screen pages 1..3

// One frame of pixels, row by row from the top, each row from the left.
using ScreenPage = std::span<std::uint8_t, PAGE_SIZE>;

// The clip window: four signed inclusive edges. Read by the clipped gets and masked puts and the mouse range.
struct ClipWindow {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};

// Module state, readable (and, for the mouse cursor code, gfx_current_page writable) by other modules.
extern std::uint16_t gfx_current_page;  // 0..3: the page every primitive, get, put and loader works on
extern std::uint16_t gfx_page_count;    // 0..3: off-screen pages allocated by the last gfx_alloc_pages
extern ClipWindow gfx_clip;             // initially 0, 0, 319, 199

// Results of gfx_alloc_pages.
inline constexpr std::uint16_t PAGES_OK = 0;
inline constexpr std::uint16_t PAGES_BAD_COUNT = 1;  // count outside 1..3; nothing changed
inline constexpr std::uint16_t PAGES_NO_MEMORY = 2;  // the heap could not supply a page; nothing changed

// Puts the whole graphics module back to its start state: pages freed, page count and current page 0, the
// whole screen as clip window, transparent colour 255, the built-in program palette, palettes to the DAC.
void gfx_init();

// Graphics mode 13h (the frame is cleared), then the program palette to the colour table.
void gfx_mode13_on();
// Text mode 3; then shuts the mouse down if it is installed and removes the keyboard hook if it is installed.
void gfx_return_to_text();
// What else ends when text mode returns. Input plants its shut-downs here when it starts them: the mouse's in
// slot `mouse`, the keyboard hook's in slot `keyboard`; gfx_return_to_text calls them in that order. Each one
// checks its own installed flag, so a planted shut-down with nothing left to end does nothing.
enum class TextModeSlot : std::uint8_t { mouse, keyboard };
using TextModeHook = void (*)();
void gfx_plant_text_mode_hook(TextModeSlot slot, TextModeHook hook);
// Screen refresh on (on != 0) or off (on == 0: the screen shows black).
void gfx_display_enable(std::uint16_t on);
// Stores the four edges in gfx_clip unchanged.
void gfx_set_clip(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
// Waits ms milliseconds of machine time (0..65,535 ms; the microsecond count is formed in 32 bits).
void gfx_wait_ms(std::uint16_t ms);
// The value with its two bytes exchanged: 1234h gives 3412h.
std::uint16_t gfx_swap_bytes(std::uint16_t value);

// Fills the rectangle, corners included, on the current page.
void gfx_fill_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t colour);
// The rectangle's one-pixel border on the current page; the pixels inside do not change.
void gfx_box_outline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t colour);
// All 64,000 pixels of the current page.
void gfx_clear(std::uint16_t colour);
// `length` pixels from (x, y): to the right, downward, and down-right one row and one column per pixel.
void gfx_hline(std::int16_t x, std::int16_t y, std::uint16_t length, std::uint16_t colour);
void gfx_vline(std::int16_t x, std::int16_t y, std::uint16_t length, std::uint16_t colour);
void gfx_dline(std::int16_t x, std::int16_t y, std::uint16_t length, std::uint16_t colour);

// Allocates off-screen pages 1..count (count 1..3; their contents are undefined) and sets the current page to
// 0. Returns PAGES_OK, PAGES_BAD_COUNT or PAGES_NO_MEMORY.
std::uint16_t gfx_alloc_pages(std::uint16_t count);
// Gives the off-screen pages back; their entries designate the visible frame again; current page 0. The page
// count keeps its value. A second call is harmless.
void gfx_free_pages();
// The frame of page 0..3: page 0 is the visible frame, and so is every page that is not allocated. An index
// above 3 never occurs in the game; it designates the visible frame too.
ScreenPage gfx_page_address(std::uint16_t page);
// Copies page src onto page dst (64,000 bytes). Does not touch gfx_current_page.
void gfx_copy_page(std::uint16_t src, std::uint16_t dst);
// Sets the current page to 0 and copies the page onto the visible frame.
void gfx_show_page(std::uint16_t page);
