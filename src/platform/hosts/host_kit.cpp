/*
 * Turns what a window or page reports into the virtual PC's units and events. Pointer places are
 * scaled to driver units, and keys and buttons pass through the host_feed functions, so a
 * recording sees them too. Button changes and releases all go through pointer(), which keeps the
 * last place and mask that the next move starts from.
 */
#include "platform/hosts/host_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/devices/device_feed.h"
#include "platform/devices/video.h"

namespace {

// The most a mouse moves between two packets in a quick drag, as fed in one step: half a board cell (16 x 14
// screen pixels) each way.
constexpr int STEP_X_UNITS = 16;
constexpr int STEP_Y_UNITS = 7;

}  // namespace

DriverPoint host_driver_point(double x, double y, double width, double height) {
    // The floor of 1 avoids dividing by zero, and clamping comes before the cast because a
    // negative double doesn't fit the unsigned type. At width 1280, x = 101 gives 50.
    const double across = std::floor(x * DRIVER_WIDTH / std::max(1.0, width));
    const double down = std::floor(y * DRIVER_HEIGHT / std::max(1.0, height));
    return {static_cast<std::uint16_t>(std::clamp(across, 0.0, DRIVER_WIDTH - 1.0)),
            static_cast<std::uint16_t>(std::clamp(down, 0.0, DRIVER_HEIGHT - 1.0))};
}

HostPoint host_point_of(DriverPoint at, double width, double height) {
    // The half unit makes host_driver_point return the same unit: 50 at width 1280 gives 101,
    // which maps back to 50.
    return {(at.x + 0.5) * width / DRIVER_WIDTH, (at.y + 0.5) * height / DRIVER_HEIGHT};
}

std::uint32_t host_local_seconds_of_day() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

bool HostDisplay::take() {
    bool changed = damage_.take(pc_video_frame());
    const auto palette = pc_video_visible_palette();
    if (palette != palette_) {
        palette_ = palette;
        // A new colour can alter pixels whose indices stayed the same, so the whole frame is out
        // of date.
        damage_.mark_all();
        changed = true;
    }
    return changed;
}

void HostInput::key_down(std::size_t id, const HostKey& key) {
    held_make_[id] = key.make;
    host_feed_key(key.code);
}

void HostInput::key_up(std::size_t id) {
    // Clearing the slot first makes a second release feed nothing, so release_all can call this
    // for every id.
    if (const std::uint8_t make = std::exchange(held_make_[id], 0); make != 0) {
        host_feed_release(make);
    }
}

void HostInput::pointer(std::uint16_t buttons, DriverPoint at) {
    if (buttons_ != 0) {
        const int dx = at.x - last_.x;
        const int dy = at.y - last_.y;
        // A drag of 40 units across gives 2 steps, fed at 13 and 27 with the old buttons before
        // the final 40.
        const int steps = std::max({std::abs(dx) / STEP_X_UNITS, std::abs(dy) / STEP_Y_UNITS, 0});
        for (int step = 1; step <= steps; ++step) {
            const double along = static_cast<double>(step) / (steps + 1);
            host_feed_mouse(buttons_, static_cast<std::uint16_t>(std::lround(last_.x + dx * along)),
                            static_cast<std::uint16_t>(std::lround(last_.y + dy * along)));
        }
    }
    buttons_ = buttons;
    last_ = at;
    host_feed_mouse(buttons, at.x, at.y);
}

void HostInput::button(std::uint16_t mask, bool down, DriverPoint at) {
    pointer(static_cast<std::uint16_t>(down ? buttons_ | mask : buttons_ & ~mask), at);
}

void HostInput::release_buttons() {
    if (buttons_ != 0) {
        pointer(0, last_);
    }
}

void HostInput::release_all() {
    release_buttons();
    for (std::size_t id = 0; id < held_make_.size(); ++id) {
        key_up(id);
    }
}
