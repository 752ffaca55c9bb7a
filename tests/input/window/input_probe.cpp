// zeplo_input_probe: opens the window host with the mouse module and a plain 10 x 10 white cursor on black,
// and prints every mouse event the driver delivers and every key the buffer receives, with the wall time,
// so window_check.sh can drive it with xdotool and compare. Host options (--scale N, --no-aspect) pass on.
// Not a test: it needs a real X display.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "gfx/image_block.h"
#include "gfx/screen.h"
#include "input/mouse.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/mouse_driver.h"
#include "platform/host.h"

namespace {

constexpr std::uint8_t WHITE = 15;  // in the program palette

long long wall_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void logging_handler(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    mouse_event_handler(buttons, x, y);
    // Printed once the cursor is redrawn: from here to the screen is the host's next presentation.
    std::printf("mouse %u %u %u at %lld cursor %d %d\n", buttons, x, y, wall_us(), mouse_x, mouse_y);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    HostOptions options;
    options.mute = true;
    try {
        for (std::size_t i = 0; i < args.size();) {
            const int used = pc_parse_host_option(std::span(args).subspan(i), options);
            if (used == 0) {
                std::fprintf(stderr, "zeplo_input_probe: unknown option '%.*s'\n", static_cast<int>(args[i].size()),
                             args[i].data());
                return 2;
            }
            i += static_cast<std::size_t>(used);
        }
        pc_host_start(options);
    } catch (const HostOptionError& error) {
        std::fprintf(stderr, "zeplo_input_probe: %s\n", error.message.c_str());
        return 2;
    }
    gfx_init();
    gfx_mode13_on();
    mouse_init();
    pc_mouse_set_handler(0x1F, logging_handler);
    ImageBlock cursor(10, 10);
    std::ranges::fill(cursor.pixels(), WHITE);
    mouse_set_cursor_image(cursor);
    mouse_show_cursor();
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        for (;;) {
            if (pc_kbd_key_waiting()) {
                const KeyCode key = pc_kbd_take();
                std::printf("key %04X at %lld\n", key, wall_us());
                std::fflush(stdout);
            }
        }
    } catch (const HostQuit&) {}
    mouse_shutdown();
    gfx_return_to_text();
    pc_host_stop();
    return 0;
}
