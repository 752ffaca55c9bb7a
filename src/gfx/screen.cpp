/*
 * Switches the video mode, owns the off-screen frames and draws plain shapes. Drawing goes from
 * gfx_current_page through gfx_page_address to a span of 64,000 bytes; boxes and straight lines
 * then end in fill_rect, which cuts them to the page. Until gfx_alloc_pages has filled a slot,
 * drawing on that page lands on the visible frame. Leaving graphics mode also runs the shut-downs
 * that other modules planted.
 */
#include "gfx/screen.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "gfx/picture.h"
#include "platform/devices/clock.h"
#include "platform/devices/video.h"

static_assert(PAGE_SIZE == VIDEO_FRAME_BYTES);

namespace {

using Frame = std::array<std::uint8_t, PAGE_SIZE>;

// The off-screen frames of pages 1..3; an empty slot means that the page is the visible frame.
constinit std::array<std::unique_ptr<Frame>, MAX_PAGES> g_frames{};
// Indexed by TextModeSlot.
constinit std::array<TextModeHook, 2> g_text_mode_hooks{};

// Fills the part of the rectangle that lies on the page, so that no primitive writes outside its frame.
// An empty rectangle (x2 < x1 or y2 < y1) fills nothing.
void fill_rect(ScreenPage page, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    // Cutting comes before the emptiness test, so one test catches both inverted rectangles and
    // those wholly off the page: x 330..340 becomes 330..319 and draws nothing, while x -5..3
    // becomes 0..3, four pixels wide.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, SCREEN_WIDTH - 1);
    y2 = std::min(y2, SCREEN_HEIGHT - 1);
    if (x1 > x2 || y1 > y2) {
        return;
    }
    const int width = x2 - x1 + 1;
    auto row = page.begin() + y1 * SCREEN_WIDTH + x1;
    for (int y = y1; y <= y2; ++y, row += SCREEN_WIDTH) {
        std::fill_n(row, width, colour);
    }
}

std::uint8_t low_byte(std::uint16_t colour) { return static_cast<std::uint8_t>(colour & 0xFF); }

}  // namespace

void gfx_mode13_on() {
    pc_video_set_mode(VideoMode::mode13);
    gfx_apply_palette();
}

void gfx_return_to_text() {
    pc_video_set_mode(VideoMode::text3);
    // Array order is slot order, so the mouse goes before the keyboard. Hooks stay planted and run
    // again on the next return to text.
    for (const TextModeHook hook : g_text_mode_hooks) {
        if (hook != nullptr) {
            hook();
        }
    }
}

void gfx_plant_text_mode_hook(TextModeSlot slot, TextModeHook hook) {
    g_text_mode_hooks[static_cast<std::size_t>(slot)] = hook;
}

void gfx_display_enable(std::uint16_t on) { pc_video_set_refresh(on != 0); }

void gfx_set_clip(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    gfx_clip = ClipWindow{left, top, right, bottom};
}

void gfx_wait_ms(std::uint16_t ms) { pc_clock_wait_us(std::uint32_t{ms} * 1000u); }

// The shift works in int, so 1234h gives 123400h | 12h = 123412h; the cast drops the surplus high
// byte, leaving 3412h.
std::uint16_t gfx_swap_bytes(std::uint16_t value) { return static_cast<std::uint16_t>(value << 8 | value >> 8); }

void gfx_fill_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t colour) {
    fill_rect(gfx_page_address(gfx_current_page), x1, y1, x2, y2, low_byte(colour));
}

void gfx_box_outline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t colour) {
    const ScreenPage page = gfx_page_address(gfx_current_page);
    const std::uint8_t c = low_byte(colour);
    // One or two rows are all border.
    if (y2 - y1 < 2) {
        fill_rect(page, x1, y1, x2, y2, c);
        return;
    }
    fill_rect(page, x1, y1, x2, y1, c);
    // The top and bottom rows own the corners, so the sides cover only the rows between: y 10..13
    // leaves 11..12. Edges are cut separately, so an edge off the page is not redrawn along the
    // screen border.
    fill_rect(page, x1, y1 + 1, x1, y2 - 1, c);
    fill_rect(page, x2, y1 + 1, x2, y2 - 1, c);
    fill_rect(page, x1, y2, x2, y2, c);
}

void gfx_clear(std::uint16_t colour) {
    const ScreenPage page = gfx_page_address(gfx_current_page);
    std::fill(page.begin(), page.end(), low_byte(colour));
}

void gfx_hline(std::int16_t x, std::int16_t y, std::uint16_t length, std::uint16_t colour) {
    // The end is computed in int, so a large length cannot wrap; length 0 puts it at x - 1, an
    // empty rectangle.
    fill_rect(gfx_page_address(gfx_current_page), x, y, x + length - 1, y, low_byte(colour));
}

void gfx_vline(std::int16_t x, std::int16_t y, std::uint16_t length, std::uint16_t colour) {
    fill_rect(gfx_page_address(gfx_current_page), x, y, x, y + length - 1, low_byte(colour));
}

void gfx_dline(std::int16_t x, std::int16_t y, std::uint16_t length, std::uint16_t colour) {
    const ScreenPage page = gfx_page_address(gfx_current_page);
    // Only the steps whose pixel lies on the page are drawn.
    const int first = std::max({0, -int{x}, -int{y}});
    // For x = -3, y = 5, length 10, first is 3 and end is 10, so drawing starts at (0, 8) and
    // stops at (6, 14).
    const int end = std::min({int{length}, SCREEN_WIDTH - x, SCREEN_HEIGHT - y});
    for (int i = first; i < end; ++i) {
        page[static_cast<std::size_t>((y + i) * SCREEN_WIDTH + x + i)] = low_byte(colour);
    }
}

std::uint16_t gfx_alloc_pages(std::uint16_t count) {
    if (count == 0 || count > MAX_PAGES) {
        return PAGES_BAD_COUNT;
    }
    // Take every frame first, so that a heap that runs dry changes nothing.
    std::array<std::unique_ptr<Frame>, MAX_PAGES> taken;
    // Old frames stay alive meanwhile, so replacing two pages by two needs four frames at once. On
    // failure, taken releases what it got.
    try {
        for (std::uint16_t i = 0; i < count; ++i) {
            taken[i] = std::make_unique<Frame>();
        }
    } catch (const std::bad_alloc&) {
        return PAGES_NO_MEMORY;
    }
    gfx_page_count = count;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The move frees the slot's previous frame, so a ScreenPage obtained from it earlier must
        // not be used any more.
        g_frames[i] = std::move(taken[i]);
    }
    gfx_current_page = 0;
    return PAGES_OK;
}

void gfx_free_pages() {
    if (gfx_page_count == 0) {
        return;
    }
    gfx_current_page = 0;
    for (auto& frame : g_frames) {
        frame.reset();
    }
}

ScreenPage gfx_page_address(std::uint16_t page) {
    if (page >= 1 && page <= MAX_PAGES && g_frames[page - 1]) {
        return ScreenPage{*g_frames[page - 1]};
    }
    return pc_video_frame();
}

void gfx_copy_page(std::uint16_t src, std::uint16_t dst) {
    const ScreenPage from = gfx_page_address(src);
    const ScreenPage to = gfx_page_address(dst);
    // Different page numbers can mean the same frame, as 2 and 0 do while page 2 is unallocated;
    // std::copy must not be given a destination inside its source.
    if (from.data() != to.data()) {
        std::copy(from.begin(), from.end(), to.begin());
    }
}

void gfx_show_page(std::uint16_t page) {
    gfx_current_page = 0;
    gfx_copy_page(page, 0);
}
