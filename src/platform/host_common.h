#pragma once
// Inside the virtual PC: what the two hosts share and what the devices ask of them. Only platform/ includes
// this. Main line only, except host_now_us, which the sound side's thread may call too.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "platform/host.h"
#include "platform/video.h"

inline constexpr std::uint64_t HOST_NEVER = std::numeric_limits<std::uint64_t>::max();

// One host: where machine time comes from, where host events come from, where the frame goes.
class HostBackend {
public:
    virtual ~HostBackend() = default;
    // Called once the host is the running one (its clock answers pc_clock_now_us): opens the sound side and
    // starts the audio device.
    virtual void begin() = 0;
    // Machine time in microseconds since the host started. Any thread.
    virtual std::uint64_t now_us() const = 0;
    // Whole seconds of the time of day, 0..86,399.
    virtual std::uint32_t seconds_of_day() const = 0;
    // A poll's share of machine time: the headless host lets 1 ms pass; the window host none.
    virtual void poll_step() = 0;
    // Feeds pending host events into the devices. True when any arrived.
    virtual bool take_events() = 0;
    // The program moved the pointer (driver units): the window host moves the host pointer to match.
    virtual void warp_pointer(std::uint16_t x, std::uint16_t y) = 0;
    // True once the user has asked to close the program (the window's close button).
    virtual bool quit_requested() const = 0;
    // Shows the frame when it or the colour table changed and a display refresh is due.
    struct Presented {
        bool changed;          // the frame or the colour table changed since the previous call: the program draws
        std::uint64_t due_us;  // when a change not yet shown may be shown; HOST_NEVER when the display is up to date
    };
    virtual Presented present() = 0;
    // True when a poll that found nothing to do may sleep (the window host).
    virtual bool sleeps_when_idle() const = 0;
    // Lets machine time run until `due_us` or the next host event, whichever comes first (the window host
    // wakes at least every 50 ms); keeps the sound side up to date where no audio device drives it.
    virtual void sleep_until(std::uint64_t due_us) = 0;
};

// The two hosts. Each opens its window and audio device in its constructor, the sound side in begin(), and
// closes all in its destructor; a window that cannot be opened throws std::runtime_error with a one-line
// message. A headless host without `drive_sound` leaves the sound side alone (the clock for module tests).
std::unique_ptr<HostBackend> host_make_headless(const HostOptions& options, bool drive_sound);
std::unique_ptr<HostBackend> host_make_window(const HostOptions& options);

// Machine time of the running host; before pc_host_start (module tests) a headless clock without a script.
std::uint64_t host_now_us();
std::uint32_t host_seconds_of_day();

// pc_host_pump for a busy loop that knows when what it polls next changes (the retrace bit): an idle window
// host sleeps until then at the latest.
void host_pump_expecting(std::uint64_t change_us);

// Entry i as 0x00RRGGBB; every entry black while the display shows no frame (text mode, refresh off).
std::array<std::uint32_t, 256> host_visible_palette();

// Writes the frame as 0x00RRGGBB pixels through `palette` (host_visible_palette) into rows of `pitch_bytes`.
void host_convert_frame(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                        const std::array<std::uint32_t, 256>& palette, void* rows, int pitch_bytes);

// Video device internals for the hosts (video.cpp): power-on state (text mode, black frame and colour table),
// and whether the display shows the frame (mode 13h with refresh on).
void pc_video_reset();
bool pc_video_shows_frame();
