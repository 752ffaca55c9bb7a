// The mouse module: the event handler with its latches and hooks, and the software cursor on page 0.
//
// The cursor and the handler never interleave. Events reach the handler only inside platform calls that
// deliver them (pc_mouse_state here; waits and key polls elsewhere), never in the middle of other code, and
// never while the handler itself runs. So each main-line operation below asks the driver for the position
// first (which may run the handler for pending events, and the handler may run hooks that show or hide the
// cursor), then reads the shown flag again, and only then erases, draws and sets the flag, with no
// delivering call in between. The flag, the saved block and its place thus always describe the one cursor
// on the screen, or its absence.
#include "input/mouse.h"

#include <algorithm>
#include <string_view>

#include "gfx/screen.h"
#include "platform/devices/clock.h"
#include "platform/devices/mouse_driver.h"

namespace {

constexpr std::uint16_t EVENTS_MOTION_LEFT_RIGHT = MOUSE_EVENT_MOTION | MOUSE_EVENT_LEFT_DOWN | MOUSE_EVENT_LEFT_UP |
                                                   MOUSE_EVENT_RIGHT_DOWN | MOUSE_EVENT_RIGHT_UP;  // 1Fh
constexpr std::uint16_t STATE_LEFT = 1;
constexpr std::uint16_t STATE_RIGHT = 2;
constexpr std::uint16_t STATE_BOTH = 3;

// The arrow the cursor starts with, tip at the top-left: K black outline, W white inner edge, g d s the grey
// fill (07h, 08h, 18h), '.' colour FFh, which the masked put skips while it is the transparent colour.
constexpr std::array<std::string_view, MOUSE_CURSOR_SIZE> ARROW = {
    "K...............", "KK..............", "KWK.............", "KWgK............",
    "KWggK...........", "KWgggK..........", "KWggggK.........", "KWgggggK........",
    "KWggggggK.......", "KWggggdddK......", "KWgggddsKKK.....", "KWdKKdsK........",
    "KdK.KdsK........", "KK...KdsK.......", "K....KdsK.......", "......KK........",
};

constexpr std::uint8_t arrow_colour(char c) {
    switch (c) {
    case 'K': return 0x00;
    case 'W': return 0x0F;
    case 'g': return 0x07;
    case 'd': return 0x08;
    case 's': return 0x18;
    default: return 0xFF;
    }
}

constexpr std::array<std::uint8_t, MOUSE_BLOCK_BYTES> arrow_block() {
    std::array<std::uint8_t, MOUSE_BLOCK_BYTES> block{};
    block[0] = MOUSE_CURSOR_SIZE;
    block[2] = MOUSE_CURSOR_SIZE;
    for (std::size_t row = 0; row < ARROW.size(); ++row) {
        for (std::size_t column = 0; column < ARROW[row].size(); ++column) {
            block[BLOCK_HEADER_BYTES + row * MOUSE_CURSOR_SIZE + column] = arrow_colour(ARROW[row][column]);
        }
    }
    return block;
}

constexpr std::array<std::uint8_t, MOUSE_BLOCK_BYTES> ARROW_BLOCK = arrow_block();

// Where mouse_save_under was taken: the clipped get starts at the clip window when the square begins left of
// or above it, so the erase puts the block back where it came from even then.
struct SavedAt {
    std::int16_t x;
    std::int16_t y;
};
constinit SavedAt saved_at{0, 0};

// Cursor drawing always goes to page 0, whatever page the main line is drawing on.
class OnVisiblePage {
public:
    OnVisiblePage() : saved_(gfx_current_page) { gfx_current_page = 0; }
    ~OnVisiblePage() { gfx_current_page = saved_; }
    OnVisiblePage(const OnVisiblePage&) = delete;
    OnVisiblePage& operator=(const OnVisiblePage&) = delete;

private:
    std::uint16_t saved_;
};

void draw_cursor(std::int16_t x, std::int16_t y) {
    const OnVisiblePage page;
    saved_at = {std::max(x, gfx_clip.left), std::max(y, gfx_clip.top)};
    gfx_get_block_clipped_into(x, y, static_cast<std::int16_t>(x + MOUSE_CURSOR_SIZE - 1),
                               static_cast<std::int16_t>(y + MOUSE_CURSOR_SIZE - 1), mouse_save_under);
    gfx_put_masked(x, y, ImageBlockView{mouse_cursor_image});
}

void erase_cursor() {
    const OnVisiblePage page;
    gfx_put_block(saved_at.x, saved_at.y, ImageBlockView{mouse_save_under});
}

// Driver x for a screen x: two units per pixel; the driver takes no negative positions.
std::uint16_t driver_x(std::int16_t x) { return static_cast<std::uint16_t>(std::max(0, 2 * x)); }
std::uint16_t driver_y(std::int16_t y) { return static_cast<std::uint16_t>(std::max<std::int16_t>(0, y)); }

void call(MouseHook hook) {
    if (hook != nullptr) {
        hook();
    }
}

// The block as the cursor buffer holds it: cut to its top-left 16 x 16; a block without its pixels is empty.
std::array<std::uint8_t, MOUSE_BLOCK_BYTES> cursor_copy(ImageBlockView image) {
    std::array<std::uint8_t, MOUSE_BLOCK_BYTES> copy{};
    const auto pixels = image.pixels();
    if (pixels.empty()) {
        return copy;
    }
    const std::size_t width = std::min<std::size_t>(image.width(), MOUSE_CURSOR_SIZE);
    const std::size_t height = std::min<std::size_t>(image.height(), MOUSE_CURSOR_SIZE);
    copy[0] = static_cast<std::uint8_t>(width);
    copy[2] = static_cast<std::uint8_t>(height);
    for (std::size_t row = 0; row < height; ++row) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * image.width()), width,
                    copy.begin() + static_cast<std::ptrdiff_t>(BLOCK_HEADER_BYTES + row * width));
    }
    return copy;
}

// Reads the driver's position into mouse_x, mouse_y. May run the handler for pending events first.
void keep_driver_position() {
    const MouseDriverState state = pc_mouse_state();
    mouse_x = static_cast<std::int16_t>(state.x >> 1);
    mouse_y = static_cast<std::int16_t>(state.y);
}

void shut_down_if_installed() {
    if (mouse_installed != 0) {
        mouse_shutdown();
    }
}

}  // namespace

constinit MouseModule mouse_module{.cursor_image = ARROW_BLOCK};

void mouse_init() {
    mouse_hide_cursor();
    mouse_module = MouseModule{.cursor_image = ARROW_BLOCK};
    // Whether a mouse answers is not looked at: without one, no event ever comes and no button reads held.
    pc_mouse_reset();
    pc_mouse_set_handler(EVENTS_MOTION_LEFT_RIGHT, mouse_event_handler);
    mouse_installed = 1;
    gfx_plant_text_mode_hook(TextModeSlot::mouse, shut_down_if_installed);
}

void mouse_shutdown() {
    pc_mouse_reset();
    mouse_hide_cursor();
    mouse_installed = 0;
}

void mouse_show_cursor() {
    if (mouse_cursor_shown != 0) {
        return;
    }
    keep_driver_position();
    // A hook run by the query may have shown the cursor itself.
    if (mouse_cursor_shown != 0) {
        return;
    }
    draw_cursor(mouse_x, mouse_y);
    mouse_cursor_shown = 1;
}

void mouse_hide_cursor() {
    if (mouse_cursor_shown == 0) {
        return;
    }
    erase_cursor();
    mouse_cursor_shown = 0;
}

void mouse_set_cursor_image(ImageBlockView image) {
    // Pending events are handled before anything is erased, so they move the old image, not half of the new;
    // the flag is read again after them, as a hook may have hidden the cursor.
    if (mouse_cursor_shown != 0) {
        keep_driver_position();
    }
    const bool shown = mouse_cursor_shown != 0;
    if (shown) {
        erase_cursor();
    }
    mouse_cursor_image = cursor_copy(image);
    if (shown) {
        draw_cursor(mouse_x, mouse_y);
    }
}

std::uint16_t mouse_get_state(std::int16_t* x, std::int16_t* y) {
    const MouseDriverState state = pc_mouse_state();
    *x = static_cast<std::int16_t>(state.x >> 1);
    *y = static_cast<std::int16_t>(state.y);
    return state.buttons;
}

std::uint16_t mouse_in_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    return x1 <= mouse_x && mouse_x <= x2 && y1 <= mouse_y && mouse_y <= y2 ? 1 : 0;
}

std::uint16_t mouse_buttons_down(std::uint16_t mask) { return (pc_mouse_state().buttons & mask) == mask ? 1 : 0; }

void mouse_set_position(std::int16_t x, std::int16_t y) {
    const bool shown = mouse_cursor_shown != 0;
    mouse_hide_cursor();
    pc_mouse_set_position(driver_x(x), driver_y(y));
    if (shown) {
        mouse_show_cursor();
    }
}

void mouse_set_limits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    y1 = std::max(y1, gfx_clip.top);
    y2 = std::min(y2, gfx_clip.bottom);
    pc_mouse_set_y_range(driver_y(y1), driver_y(y2));
    x1 = std::max(x1, gfx_clip.left);
    x2 = std::min(x2, gfx_clip.right);
    pc_mouse_set_x_range(driver_x(x1), driver_x(x2));
}

void mouse_set_ratio(std::int16_t vertical, std::int16_t horizontal) {
    pc_mouse_set_ratio(static_cast<std::uint16_t>(horizontal), static_cast<std::uint16_t>(vertical));
}

void mouse_set_sensitivity(std::int16_t horizontal, std::int16_t vertical, std::int16_t threshold) {
    pc_mouse_set_sensitivity(static_cast<std::uint16_t>(horizontal), static_cast<std::uint16_t>(vertical),
                             static_cast<std::uint16_t>(threshold));
}

void mouse_event_handler(std::uint16_t buttons, std::uint16_t x_units, std::uint16_t y_units) {
    const auto x = static_cast<std::int16_t>(x_units >> 1);
    const auto y = static_cast<std::int16_t>(y_units);
    if (x == mouse_x && y == mouse_y) {
        mouse_moved = 0;
        mouse_dragging = 0;
    } else {
        mouse_moved = 1;
        mouse_double_clicked = 0;
        mouse_click_armed = 0;
        if (buttons != 0) {
            mouse_dragging = 1;
            call(mouse_on_drag);
        }
        // The drag hook may have hidden or shown the cursor; the flag says what is on the screen now.
        if (mouse_cursor_shown != 0) {
            erase_cursor();
            draw_cursor(x, y);
        }
        mouse_x = x;
        mouse_y = y;
        call(mouse_on_move);
    }

    const std::uint16_t tick = pc_clock_bios_ticks();
    switch (buttons) {
    case STATE_LEFT:
        mouse_left_down = 1;
        call(mouse_on_left);
        if (mouse_click_armed != 0 && static_cast<std::int16_t>(tick - mouse_release_tick) <
                                          static_cast<std::int16_t>(mouse_double_click_ticks)) {
            mouse_double_clicked = 1;
            call(mouse_on_double_click);
        }
        mouse_click_armed = 1;
        break;
    case STATE_RIGHT:
        mouse_right_down = 1;
        call(mouse_on_right);
        break;
    case STATE_BOTH:
        // The left latch keeps its value: both buttons read as a right press. Kept on purpose: the loops tell
        // both from right alone by the buttons they query, not by the latches.
        mouse_right_down = 1;
        call(mouse_on_both);
        break;
    default:
        // Nothing held, or the middle button involved: everything reads as a release.
        mouse_left_down = 0;
        mouse_right_down = 0;
        mouse_double_clicked = 0;
        mouse_dragging = 0;
        if (mouse_click_armed != 0 && mouse_moved == 0) {
            mouse_release_tick = tick;
        }
        break;
    }
}
