#pragma once
// What every interactive host owes the virtual PC, written once for the window host and the web host: the frame
// shown at most once a display refresh and only when it or the colour table changed; the host's keys and
// buttons fed into the devices, with their release when the window loses them; host pointer places in driver
// units, long moves with a button held in steps as a mouse reports them. A host keeps only what is its own
// (SDL, html5.h). Main line only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/devices/keyboard_layout.h"
#include "platform/hosts/frame_damage.h"
#include "platform/hosts/host_common.h"

inline constexpr int DRIVER_WIDTH = 640;  // driver units across: two per screen pixel
inline constexpr int DRIVER_HEIGHT = 200;

struct DriverPoint {
    std::uint16_t x;  // 0..639
    std::uint16_t y;  // 0..199
    bool operator==(const DriverPoint&) const = default;
};

// The driver units under a host pointer at (x, y) over a frame shown `width` by `height` from (0, 0), in any
// one unit (window pixels, CSS pixels); clamped to the driver's area, so a pointer beside the frame is at its
// edge.
DriverPoint host_driver_point(double x, double y, double width, double height);
// The centre of driver unit `at` in those terms: where a host puts its pointer for the program's set position.
struct HostPoint {
    double x;
    double y;
};
HostPoint host_point_of(DriverPoint at, double width, double height);

// The time of day by the host's own clock and time zone.
std::uint32_t host_local_seconds_of_day();

// The frame and colour table as the display last showed them, and when it may show them again.
class HostDisplay {
public:
    // Sets how often the display may be drawn (its refresh period).
    void set_refresh_us(std::uint64_t refresh_us) { refresh_us_ = refresh_us; }
    // Takes the frame and the colour table as they are now into the damage; calls `draw` when anything is out
    // of date (the damage, or `stale` for a reason of the host's own) and a refresh has passed since the last
    // draw. `draw` shows the damage (damage(), palette()) and leaves none.
    template <typename Draw>
    HostBackend::Presented present(std::uint64_t now_us, bool stale, Draw&& draw) {
        const bool changed = take();
        if (!damage_.any() && !stale) {
            return {changed, MACHINE_NEVER};
        }
        if (last_draw_us_ && now_us < *last_draw_us_ + refresh_us_) {
            return {changed, *last_draw_us_ + refresh_us_};
        }
        draw();
        last_draw_us_ = now_us;
        return {changed, MACHINE_NEVER};
    }
    FrameDamage& damage() { return damage_; }
    // Entry i of the colour table as taken last, as 0x00RRGGBB.
    const std::array<std::uint32_t, 256>& palette() const { return palette_; }

private:
    bool take();

    std::uint64_t refresh_us_ = 1'000'000 / 60;
    FrameDamage damage_;
    std::array<std::uint32_t, 256> palette_{};
    std::optional<std::uint64_t> last_draw_us_;
};

// The host's keys and buttons as the devices have them, fed in as the host sees them change.
class HostInput {
public:
    // Physical keys a host may name, by its own numbers (SDL scancodes, HID usages).
    static constexpr std::size_t KEY_IDS = 512;

    // A key pressed (or repeated by the host): `id` names the physical key (below KEY_IDS).
    void key_down(std::size_t id, const HostKey& key);
    // A key let go: its break reaches a raw keyboard handler, once, if the key was held.
    void key_up(std::size_t id);
    // The pointer at `at` with `buttons` held (driver mask). A move with a button held that is longer than a
    // mouse reports in one packet (half a board cell) is fed as several steps along the way, so a drag crosses
    // every cell between; a change of the buttons comes at the end.
    void pointer(std::uint16_t buttons, DriverPoint at);
    // One button pressed or let go at `at`.
    void button(std::uint16_t mask, bool down, DriverPoint at);
    // The pointer left the window, or the window was hidden: the buttons held are let go for the program.
    void release_buttons();
    // The window lost the keyboard, or was hidden: the keys held are let go too.
    void release_all();
    std::uint16_t buttons() const { return buttons_; }

private:
    std::uint16_t buttons_ = 0;
    DriverPoint last_{0, 0};
    std::array<std::uint8_t, KEY_IDS> held_make_{};  // make code of each key held, 0 when up
};
